// A generated ~2 MB XHTML page from parse to its first painted screen at
// 240 pixels, a repaint of every screen, and a relayout at 320, beside
// links2 -dump -width 40 and w3m -dump -cols 40 on the same file (each of
// which parses and lays out the whole page). Prints the times, the ratios
// and the peak memory of each; the goal is at least links2's speed with
// memory within 3 times its.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/tree/parse_tree_builder.h"
#include "render/page_window.h"
#include "render/view_controller.h"
#include "render/window_view.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string MakePage(std::size_t size) {
  std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Portal</title>"
      "<style type=\"text/css\">.item { border-bottom: 1px solid #ccc; margin: 4px 0 } "
      "h3 { color: #036 } .price { text-align: right }</style></head>\n<body>\n";
  for (int i = 0; page.size() < size; ++i) {
    const std::string n = std::to_string(i);
    page += "<div class=\"item\"><h3>Section " + n + " of the portal</h3>\n"
            "<p>A paragraph of ordinary words, <b>some bold</b>, <i>some italic</i>, and a "
            "<a href=\"/item?n=" + n + "\">link to item " + n + "</a> followed by more text that "
            "wraps over several lines on a narrow handset screen.</p>\n"
            "<ul><li>first point " + n + "</li><li>second point</li></ul>\n"
            "<table><tr><td>Price</td></tr><tr><td class=\"price\">" + n + ".99</td></tr></table>\n"
            "</div>\n";
  }
  return page + "</body></html>\n";
}

class BenchController : public DocumentOwner, public ViewController {
 public:
  void Submit(const char*, const char*, const char*, std::size_t, bool) override {}
  void ActivateElement(Node*, int) override {}
  bool IsVisited(const char*) override { return false; }
  void GetEntryScroll(std::int32_t& x, std::int32_t& y) override { x = y = 0; }
  void OpenUrl(const WideString&, bool, std::uint32_t) override {}
};

long PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The child's work: one page through the whole pipeline; prints the times.
int RunOurs(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  BenchController controller;
  Document document(&controller);
  document.Clear();
  std::unique_ptr<WindowView> view = CreateWindowView(document, controller);
  document.SetView(view.get());
  document.SetUrl("http://bench.test/page.xhtml");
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
  std::printf("%f %f %f %d %d\n%s\n", firstScreen, everyScreen, relayout, screens, height, stages.c_str());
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

// Best time of three runs, largest peak.
Run Best(const std::vector<std::string>& argv, bool keepOutput) {
  Run best;
  for (int i = 0; i < 3; ++i) {
    Run run = Execute(argv, keepOutput);
    if (!run.ok) return run;
    if (!best.ok || run.seconds < best.seconds) {
      const long peak = std::max(best.peakKb, run.peakKb);
      best = run;
      best.peakKb = peak;
    } else {
      best.peakKb = std::max(best.peakKb, run.peakKb);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--ours") == 0) return RunOurs(argv[2]);
  // The page alone, to look at or to profile with.
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    std::ofstream(argv[2], std::ios::binary) << MakePage(2 * 1024 * 1024);
    return 0;
  }
  char folder[] = "/tmp/bench-render-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string page = MakePage(2 * 1024 * 1024);
  const std::string file = std::string(folder) + "/page.html";
  std::ofstream(file, std::ios::binary) << page;

  // Ours: the best of three children, each timing its own stages.
  double firstScreen = 1e9, everyScreen = 1e9, relayout = 1e9;
  int screens = 0, height = 0;
  std::string stages;
  long oursPeak = 0;
  bool oursOk = true;
  for (int i = 0; i < 3 && oursOk; ++i) {
    Run run = Execute({"/proc/self/exe", "--ours", file}, true);
    double a, b, c;
    oursOk = run.ok && std::sscanf(run.output.c_str(), "%lf %lf %lf %d %d", &a, &b, &c, &screens, &height) == 5;
    if (oursOk && a < firstScreen) stages = run.output.substr(run.output.find('\n') + 1);
    firstScreen = std::min(firstScreen, a);
    everyScreen = std::min(everyScreen, b);
    relayout = std::min(relayout, c);
    oursPeak = std::max(oursPeak, run.peakKb);
  }
  const Run links = Best({"links2", "-dump", "-width", "40", file}, false);
  const Run w3m = Best({"w3m", "-dump", "-cols", "40", file}, false);
  std::filesystem::remove_all(folder);

  std::printf("page %.2f MB, %d px high at 240 (%d screens)\n", page.size() / 1e6, height, screens);
  if (!oursOk) {
    std::printf("ours failed\n");
    return 1;
  }
  std::printf("ours    parse to first screen %7.3f s, every screen %7.3f s, relayout at 320 %7.3f s, peak %6ld MB\n",
              firstScreen, everyScreen, relayout, oursPeak / 1024);
  std::printf("  stages of the best run:%s", stages.c_str());
  bool met = true;
  for (const auto& [name, run] : {std::pair<const char*, const Run&>{"links2", links}, {"w3m", w3m}}) {
    if (!run.ok) {
      std::printf("%-7s failed or is missing\n", name);
      met = false;
      continue;
    }
    std::printf("%-7s dump %7.3f s, peak %6ld MB; ours/theirs: time %.2f, memory %.2f\n", name, run.seconds,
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
