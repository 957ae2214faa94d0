// Bytes to the painted first screen of generated 1 MB and 5 MB XHTML MP
// pages, timed as whole processes on both sides: the browser itself
// (headless, the page from a file: URL, quit once idle) and the page path
// alone (parse to first paint at 240 pixels, stages timed inside), beside
// links2 -dump of the same file, the three run in turn nine times: the
// median time and the largest peak of each, and against links2 the median
// of the rounds' time ratios. The goal is at least links2's speed with
// memory within 3 times its.
//
// Then a ~2 MB page in detail: parse to its first painted screen, a repaint
// of every screen, a relayout at 320 and a find of the word at its end,
// timed inside the process (best of three), beside links2 -dump -width 40
// and w3m -dump -cols 40 timed as whole processes (each of which parses and
// lays out the whole page), the three run in turn. The same page with 200
// pictures (PNG, GIF and WBMP from file: URLs, made by ImageMagick and
// netpbm) to its first screen, and a 100-frame GIF decoded beside netpbm's
// giftopnm on the same file.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/sys/device_root.h"
#include "render/image/animated_image.h"
#include "render/page_window.h"
#include "render/view_controller.h"
#include "render/window_view.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kLastWord[] = u"zyzzyva";
constexpr int kPictures = 200;
const char* const kPictureFiles[] = {"p.png", "p.gif", "p.wbmp"};

// With `pictures`, the first items each show a picture of their own file.
std::string MakePage(std::size_t size, int pictures = 0) {
  std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Portal</title>"
      "<style type=\"text/css\">.item { border-bottom: 1px solid #ccc; margin: 4px 0 } "
      "h3 { color: #036 } .price { text-align: right }</style></head>\n<body>\n";
  for (int i = 0; page.size() < size; ++i) {
    const std::string n = std::to_string(i);
    const std::string picture =
        i < pictures ? "<img src=\"" + n + kPictureFiles[i % 3] + "\" alt=\"picture " + n + "\"/>" : "";
    page += "<div class=\"item\"><h3>Section " + n + " of the portal</h3>\n" + picture +
            "<p>A paragraph of ordinary words, <b>some bold</b>, <i>some italic</i>, and a "
            "<a href=\"/item?n=" + n + "\">link to item " + n + "</a> followed by more text that "
            "wraps over several lines on a narrow handset screen.</p>\n"
            "<ul><li>first point " + n + "</li><li>second point</li></ul>\n"
            "<table><tr><td>Price</td></tr><tr><td class=\"price\">" + n + ".99</td></tr></table>\n"
            "</div>\n";
  }
  return page + "<p>The last word is zyzzyva.</p></body></html>\n";
}

// The three pictures the picture page names, each copied for every item
// that shows it; false when a tool is missing.
bool MakePictures(const std::string& folder) {
  const std::string make = "cd " + folder +
                           " && convert -size 48x32 gradient:red-blue p.png && convert -size 48x32 "
                           "plasma:fractal -seed 1 p.gif && convert -size 48x32 pattern:checkerboard pbm:p.pbm && "
                           "pbmtowbmp p.pbm > p.wbmp";
  if (std::system(make.c_str()) != 0) return false;
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = kPictureFiles[i % 3];
    std::filesystem::copy_file(folder + "/" + name, folder + "/" + std::to_string(i) + name);
  }
  return true;
}

// 100 frames of 120x90, made by ImageMagick.
bool MakeAnimation(const std::string& file) {
  std::string make = "convert -delay 5 -size 120x90";
  for (int i = 0; i < 100; ++i) make += " plasma:fractal";
  make += " -seed 7 " + file;
  return std::system(make.c_str()) == 0;
}

class BenchController : public DocumentOwner, public ViewController {
 public:
  void Submit(const char*, const char*, const char*, std::size_t, bool, SubmittedPassword) override {}
  void ActivateElement(Node*, int) override {}
  // No visited store: no link is visited, and none need be resolved to know.
  bool IsVisited(const char*) override { return false; }
  bool MayBeVisited(std::string_view) override { return false; }
  void GetEntryScroll(std::int32_t& x, std::int32_t& y) override { x = y = 0; }
  void OpenLink(const WideString&) override {}
};

long PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// The file in one read: a page is held once, as the browser holds a body.
std::string ReadBytes(const std::string& file) {
  std::string bytes(std::filesystem::file_size(file), '\0');
  std::ifstream(file, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
  return bytes;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The child's work: one page through the whole pipeline; prints the times.
// With `firstScreenOnly` it ends once the first screen is painted.
int RunOurs(const std::string& file, const std::string& url, bool firstScreenOnly) {
  platform::SetDeviceRoot(std::filesystem::path(file).parent_path().string());
  const std::string page = ReadBytes(file);
  BenchController controller;
  Document document(&controller);
  document.Clear();
  std::unique_ptr<WindowView> view = CreateWindowView(document, controller);
  document.SetView(view.get());
  document.SetUrl(url);
  PageWindow window(*view, RECT{0, 0, 240, 320}, nullptr, 0);

  // Each stage's end, from the start, with the peak memory reached by then.
  std::string stages;
  const auto start = Clock::now();
  auto stage = [&](const char* name) {
    char line[96];
    std::snprintf(line, sizeof line, " %s %.3f s %ld MB,", name, Since(start), PeakMb());
    stages += line;
  };
  std::unique_ptr<ParseTreeBuilder> builder = ParseMarkupText(page);
  stage("parsed");
  document.Load(std::move(builder));
  document.BuildNodeTree("");
  stage("nodes and styles");
  view->BuildRenderTree(false);
  stage("boxes");
  view->Relayout();
  stage("laid out");
  view->Redraw();
  stage("painted");
  const double firstScreen = Since(start);
  if (firstScreenOnly) {
    std::printf("%f %d\n%s\n", firstScreen, view->GetContentHeight(), stages.c_str());
    // The process ends here, as the browser's does when it quits.
    document.KeepTreesUntilExit();
    document.SetView(nullptr);
    return 0;
  }

  auto repaint = Clock::now();
  const std::int32_t height = view->GetContentHeight();
  int screens = 0;
  for (std::int32_t top = 0; top < height; top += view->GetViewHeight(), ++screens) {
    view->ClearBackBuffer();
    view->PaintRect(RECT{0, top, view->GetViewWidth(), top + view->GetViewHeight()});
  }
  const double everyScreen = Since(repaint);

  const auto wider = Clock::now();
  view->SetViewSize(320, 320);
  view->Redraw();
  const double relayout = Since(wider);

  const auto finding = Clock::now();
  const int found = view->FindText(kLastWord, false, true, false);
  const double find = Since(finding);
  std::printf("%f %f %f %f %d %d %d\n%s\n", firstScreen, everyScreen, relayout, find, screens, height, found,
              stages.c_str());
  document.SetView(nullptr);
  return 0;
}

struct Run {
  bool ok = false;
  double seconds = 0;
  long peakKb = 0;
  std::string output;
};

// Runs a program, keeping its standard output; times it and takes its peak memory.
Run Execute(const std::vector<std::string>& argv, bool keepOutput) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(keepOutput ? fds[1] : null, 1);
    dup2(null, 2);
    close(fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, std::size_t(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = Since(start);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakKb = usage.ru_maxrss;
  return run;
}

struct Command {
  std::vector<std::string> argv;
  bool keepOutput = false;
};

// What the rounds gave one command: every run in round order (up to its
// first failed one), and the run of the median time with the largest peak
// of them all (or the failed run).
struct Rounds {
  std::vector<Run> runs;
  Run median;
};

// Runs the commands in turn, `rounds` times, so that the machine's slower
// and quicker moments fall on all of them alike. A run is quicker right
// after one that freed much memory, as the system hands the freed pages on
// at once, while pages free for longer may have to be backed again (on a
// virtual machine, by its host); so the order changes from round to round:
// the first command stays first and the others follow forwards in even
// rounds, backwards in odd ones. With three commands each then runs after
// each of the others equally often; in one fixed order the command after
// the one that needs least memory would meet the coldest pages every round.
std::vector<Rounds> InTurn(const std::vector<Command>& commands, int rounds) {
  std::vector<Rounds> all(commands.size());
  const std::size_t count = commands.size();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < count; ++turn) {
      const std::size_t i = turn == 0 || round % 2 == 0 ? turn : count - turn;
      if (!all[i].runs.empty() && !all[i].runs.back().ok) continue;
      all[i].runs.push_back(Execute(commands[i].argv, commands[i].keepOutput));
    }
  }
  for (Rounds& command : all) {
    if (!command.runs.back().ok) {
      command.median = command.runs.back();
      continue;
    }
    std::vector<Run> sorted = command.runs;
    std::sort(sorted.begin(), sorted.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    command.median = sorted[sorted.size() / 2];
    for (const Run& run : sorted) command.median.peakKb = std::max(command.median.peakKb, run.peakKb);
  }
  return all;
}

// The median, over the rounds, of one command's time over the other's in
// the same round: a round's two runs met the machine in the same moment,
// so its ratio holds where the medians of each may come from moments apart.
// Zero when either side failed.
double TimeRatio(const Rounds& ours, const Rounds& theirs) {
  if (!ours.median.ok || !theirs.median.ok || ours.runs.size() != theirs.runs.size()) return 0;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.runs.size(); ++i) ratios.push_back(ours.runs[i].seconds / theirs.runs[i].seconds);
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

// The quickest of a command's runs, with the largest peak among them; or
// its first failed run, which then stays.
struct BestRun {
  Run run;
  bool failed = false;

  void Add(const Run& next) {
    if (failed) return;
    if (!next.ok) {
      run = next;
      failed = true;
      return;
    }
    const long peak = std::max(run.peakKb, next.peakKb);
    if (!run.ok || next.seconds < run.seconds) run = next;
    run.peakKb = peak;
  }
};

// Best time of three runs, largest peak.
Run Best(const std::vector<std::string>& argv, bool keepOutput) {
  BestRun best;
  for (int i = 0; i < 3; ++i) best.Add(Execute(argv, keepOutput));
  return best.run;
}

struct Ours {
  bool ok = true;
  double firstScreen = 1e9, everyScreen = 1e9, relayout = 1e9, find = 1e9;
  int screens = 0, height = 0, found = 0;
  std::string stages;
  long peakKb = 0;
};

// One more child, timing its own stages, into the best of the children so far.
void AddOursRun(Ours& ours, const std::string& file, const std::string& url) {
  if (!ours.ok) return;
  Run run = Execute({"/proc/self/exe", "--ours", file, url}, true);
  double a, b, c, d;
  ours.ok = run.ok && std::sscanf(run.output.c_str(), "%lf %lf %lf %lf %d %d %d", &a, &b, &c, &d, &ours.screens,
                                  &ours.height, &ours.found) == 7;
  if (!ours.ok) return;
  if (a < ours.firstScreen) ours.stages = run.output.substr(run.output.find('\n') + 1);
  ours.firstScreen = std::min(ours.firstScreen, a);
  ours.everyScreen = std::min(ours.everyScreen, b);
  ours.relayout = std::min(ours.relayout, c);
  ours.find = std::min(ours.find, d);
  ours.peakKb = std::max(ours.peakKb, run.peakKb);
}

// The best of three children.
Ours RunOursThrice(const std::string& file, const std::string& url) {
  Ours ours;
  for (int i = 0; i < 3; ++i) AddOursRun(ours, file, url);
  return ours;
}

// The best of five decodes of every frame, in this process.
double DecodeAnimation(const std::string& file, std::size_t& frames) {
  const std::string bytes = ReadBytes(file);
  double best = 1e9;
  frames = 0;
  for (int i = 0; i < 5; ++i) {
    AnimatedImage image(nullptr);
    const auto start = Clock::now();
    if (!image.Load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0)) return -1;
    best = std::min(best, Since(start));
    frames = image.FrameCount();
  }
  return best;
}

void PrintSide(const char* name, const Rounds& side, const Rounds& links) {
  const Run& run = side.median;
  if (!run.ok) {
    std::printf("  %-58s failed\n", name);
    return;
  }
  std::printf("  %-58s %7.3f s, peak %6ld MB", name, run.seconds, run.peakKb / 1024);
  if (links.median.ok && &side != &links) {
    std::printf("; /links2: time %.2f, memory %.2f", TimeRatio(side, links),
                double(run.peakKb) / double(std::max(1L, links.median.peakKb)));
  }
  std::printf("\n");
}

bool MeetsGoal(const Rounds& side, const Rounds& links) {
  const double ratio = TimeRatio(side, links);
  return ratio > 0 && ratio <= 1 && side.median.peakKb <= 3 * links.median.peakKb;
}

// Bytes to the painted first screen of a page of `size` bytes, every side a
// whole process; true when both of ours meet the goal.
bool FirstScreen(const std::string& folder, std::size_t size) {
  constexpr int kRounds = 9;
  const std::string name = "page" + std::to_string(size >> 20) + ".xhtml";
  const std::string file = folder + "/device/" + name;
  const std::string page = MakePage(size);
  std::ofstream(file, std::ios::binary) << page;
  const std::vector<Rounds> runs =
      InTurn({{{MARLIX_PROGRAM, "--headless", "--input=settle;quit", "file:///" + name}, false},
              {{"/proc/self/exe", "--first-screen", file, "http://bench.test/" + name}, true},
              {{"links2", "-dump", "-width", "40", file}, false}},
             kRounds);
  const Rounds& browser = runs[0];
  const Rounds& path = runs[1];
  const Rounds& links = runs[2];
  int height = 0;
  double inside = 0;
  const bool pathOk = path.median.ok && std::sscanf(path.median.output.c_str(), "%lf %d", &inside, &height) == 2;
  std::printf(
      "first screen of a %.2f MB page (%d px high at 240), whole processes run in turn %d times, medians\n"
      "(a time ratio is the median of the rounds' ratios):\n",
      page.size() / 1e6, height, kRounds);
  PrintSide("marlix (the browser, file: URL, headless, quits when idle)", browser, links);
  PrintSide("page path (parse to first paint at 240)", path, links);
  if (pathOk) {
    std::printf("    %.3f s of it inside the process; stages:%s", inside,
                path.median.output.substr(path.median.output.find('\n') + 1).c_str());
  }
  PrintSide("links2 -dump -width 40", links, links);
  if (!links.median.ok) {
    std::printf("  links2 failed or is missing\n");
    return false;
  }
  const bool met = MeetsGoal(browser, links) && MeetsGoal(path, links);
  std::printf("  goal (links2's speed, memory within 3 times its): browser %s, page path %s\n",
              MeetsGoal(browser, links) ? "met" : "NOT met", MeetsGoal(path, links) ? "met" : "NOT met");
  return met && pathOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--ours") == 0) return RunOurs(argv[2], argv[3], false);
  if (argc == 4 && std::strcmp(argv[1], "--first-screen") == 0) return RunOurs(argv[2], argv[3], true);
  // The page alone, to look at or to profile with.
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    std::ofstream(argv[2], std::ios::binary) << MakePage(2 * 1024 * 1024);
    return 0;
  }
  char folder[] = "/tmp/bench-render-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  // The browser's device and runtime folder, for it alone.
  std::filesystem::create_directories(std::string(folder) + "/device");
  setenv("MARLIX_ROOT", (std::string(folder) + "/device").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder, 1);
  bool firstScreens = FirstScreen(folder, 1024 * 1024);
  firstScreens = FirstScreen(folder, 5 * 1024 * 1024) && firstScreens;

  const std::string page = MakePage(2 * 1024 * 1024);
  const std::string file = std::string(folder) + "/page.html";
  std::ofstream(file, std::ios::binary) << page;

  // Ours and the dumps in turn, three rounds, so that the machine's slower
  // and quicker moments fall on all of them alike: the best of each.
  Ours ours;
  BestRun linksRuns;
  BestRun w3mRuns;
  for (int round = 0; round < 3; ++round) {
    AddOursRun(ours, file, "http://bench.test/page.xhtml");
    linksRuns.Add(Execute({"links2", "-dump", "-width", "40", file}, false));
    w3mRuns.Add(Execute({"w3m", "-dump", "-cols", "40", file}, false));
  }
  const Run& links = linksRuns.run;
  const Run& w3m = w3mRuns.run;
  const std::string picturePage = std::string(folder) + "/pictures.html";
  std::ofstream(picturePage, std::ios::binary) << MakePage(2 * 1024 * 1024, kPictures);
  Ours pictures;
  pictures.ok = MakePictures(folder);
  if (pictures.ok) pictures = RunOursThrice(picturePage, "file:///pictures.html");
  const std::string animation = std::string(folder) + "/anim.gif";
  std::size_t frames = 0;
  const double decode = MakeAnimation(animation) ? DecodeAnimation(animation, frames) : -1;
  const Run giftopnm = Best({"giftopnm", "-image=all", animation}, false);
  std::filesystem::remove_all(folder);

  std::printf("page %.2f MB, %d px high at 240 (%d screens); ours timed inside its process, best of 3, the dumps "
              "as whole processes\n",
              page.size() / 1e6, ours.height, ours.screens);
  if (!ours.ok) {
    std::printf("ours failed\n");
    return 1;
  }
  const double firstScreen = ours.firstScreen;
  const long oursPeak = ours.peakKb;
  std::printf("ours    parse to first screen %7.3f s, every screen %7.3f s, relayout at 320 %7.3f s, peak %6ld MB\n",
              firstScreen, ours.everyScreen, ours.relayout, oursPeak / 1024);
  std::printf("  stages of the best run:%s", ours.stages.c_str());
  std::printf("ours    find of the last word %7.3f s (%s)\n", ours.find, ours.found ? "found" : "NOT found");
  bool met = firstScreens && ours.found != 0;
  if (pictures.ok) {
    std::printf("ours    with %d pictures: first screen %7.3f s (%.2f of the plain page's), peak %6ld MB\n", kPictures,
                pictures.firstScreen, pictures.firstScreen / firstScreen, pictures.peakKb / 1024);
    std::printf("  stages of the best run:%s", pictures.stages.c_str());
  } else {
    std::printf("the page with pictures failed (are ImageMagick and netpbm installed?)\n");
    met = false;
  }
  if (decode >= 0 && giftopnm.ok) {
    std::printf("100-frame GIF: ours %zu frames %7.3f s, giftopnm -image=all %7.3f s; ours/theirs %.2f\n", frames,
                decode, giftopnm.seconds, decode / giftopnm.seconds);
  } else {
    std::printf("100-frame GIF: %s\n", decode < 0 ? "ours failed or ImageMagick is missing" : "giftopnm failed or is missing");
    met = false;
  }
  for (const auto& [name, run] : {std::pair<const char*, const Run&>{"links2", links}, {"w3m", w3m}}) {
    if (!run.ok) {
      std::printf("%-7s failed or is missing\n", name);
      met = false;
      continue;
    }
    std::printf("%-7s dump %7.3f s (whole process), peak %6ld MB; ours/theirs: time %.2f, memory %.2f\n", name,
                run.seconds,
                run.peakKb / 1024, firstScreen / run.seconds, double(oursPeak) / double(std::max(1L, run.peakKb)));
  }
  if (links.ok) {
    const bool speed = firstScreen <= links.seconds;
    const bool memory = oursPeak <= 3 * links.peakKb;
    std::printf("goal (links2's speed, memory within 3 times its): speed %s, memory %s\n", speed ? "met" : "NOT met",
                memory ? "met" : "NOT met");
    met = met && speed && memory;
  }
  return met ? 0 : 1;
}
