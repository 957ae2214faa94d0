// The headless screen: input from a script, frames kept in memory and
// written as PNG on request and when the program goes idle.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "platform/screen/key_names.h"
#include "platform/screen/screen.h"
#include "platform/sys/threads.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

// How long a settle step waits when the script gives no limit, and how
// often the screen looks again while busy work elsewhere keeps it waiting.
constexpr DWORD kDefaultSettleLimit = 10000;
constexpr DWORD kSettlePoll = 10;
constexpr long kMaxScriptDelay = 3600000;

struct ScriptedEvent {
  DWORD due = 0;  // milliseconds after the start, or after the last settle step
  InputEvent event;
  bool settle = false;  // a settle step, not an event: waits at most `limit`
  DWORD limit = 0;
  bool endsStep = true;  // false for the press of a key or tap, whose release follows with it
};

SIZE ScreenSizeOf(const ScreenOptions& options) { return options.landscape ? SIZE{320, 240} : SIZE{240, 320}; }

// What follows the step's verb on its line.
std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  return rest;
}

// A file name: the rest of the line without the blanks around it.
std::string NameOnLine(std::istringstream& in) {
  constexpr const char* kBlanks = " \t\r\n\v\f";
  std::string name = RestOfLine(in);
  name.erase(0, name.find_first_not_of(kBlanks));
  name.erase(name.find_last_not_of(kBlanks) + 1);
  return name;
}

// Whether nothing but blanks is left on the line.
bool AtEnd(std::istringstream& in) {
  std::string extra;
  return !(in >> extra);
}

bool ParseScript(const std::vector<std::string>& lines, SIZE screen, std::deque<ScriptedEvent>& events,
                 std::string* error) {
  DWORD at = 0;
  auto fail = [&](std::size_t number, const std::string& why) {
    if (error) *error = "script line " + std::to_string(number + 1) + ": " + why;
    return false;
  };
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#') continue;
    auto add = [&](InputEvent e, bool endsStep = true) {
      ScriptedEvent step{at, std::move(e)};
      step.endsStep = endsStep;
      events.push_back(std::move(step));
    };
    if (verb == "key") {
      std::string name;
      UINT vk = 0;
      if (!(in >> name) || !AtEnd(in)) return fail(n, "key takes one key name");
      if (!KeyFromName(name, vk)) return fail(n, "unknown key '" + name + "'");
      InputEvent e;
      e.kind = InputEvent::Kind::KeyDown;
      e.virtualKey = vk;
      add(e, false);
      e.kind = InputEvent::Kind::KeyUp;
      add(e);
    } else if (verb == "text") {
      std::string rest = RestOfLine(in);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (rest.empty()) return fail(n, "text needs the text to type");
      for (char16_t c : ToWide(rest)) {
        InputEvent e;
        e.kind = InputEvent::Kind::Char;
        e.character = c;
        add(e);
      }
    } else if (verb == "tap") {
      int x = 0, y = 0;
      if (!(in >> x >> y) || !AtEnd(in)) return fail(n, "tap needs two numbers");
      if (x < 0 || y < 0 || x >= screen.cx || y >= screen.cy) {
        return fail(n, "tap " + std::to_string(x) + " " + std::to_string(y) + " is off the " +
                           std::to_string(screen.cx) + " x " + std::to_string(screen.cy) + " screen");
      }
      InputEvent e;
      e.kind = InputEvent::Kind::PointerDown;
      e.x = x;
      e.y = y;
      add(e, false);
      e.kind = InputEvent::Kind::PointerUp;
      add(e);
    } else if (verb == "wait") {
      long ms = -1;
      if (!(in >> ms) || ms < 0 || ms > kMaxScriptDelay || !AtEnd(in)) return fail(n, "wait needs milliseconds");
      at += DWORD(ms);
    } else if (verb == "settle") {
      long ms = kDefaultSettleLimit;
      std::string word;
      if (in >> word) {
        char* end = nullptr;
        ms = std::strtol(word.c_str(), &end, 10);
        if (*end || word.empty() || ms < 0 || ms > kMaxScriptDelay || !AtEnd(in))
          return fail(n, "settle takes at most one number of milliseconds");
      }
      ScriptedEvent step;
      step.due = at;
      step.settle = true;
      step.limit = DWORD(ms);
      events.push_back(std::move(step));
      at = 0;
    } else if (verb == "snapshot") {
      const std::string path = NameOnLine(in);
      if (path.empty()) return fail(n, "snapshot needs a file name");
      InputEvent e;
      e.kind = InputEvent::Kind::Snapshot;
      e.path = path;
      add(e);
    } else if (verb == "quit") {
      if (!AtEnd(in)) return fail(n, "quit takes nothing after it");
      InputEvent e;
      e.kind = InputEvent::Kind::Quit;
      add(e);
    } else {
      return fail(n, "unknown command '" + verb + "'");
    }
  }
  return true;
}

class HeadlessScreen : public Screen {
 public:
  HeadlessScreen(const ScreenOptions& options, std::deque<ScriptedEvent> events)
      : size_(ScreenSizeOf(options)),
        idlePath_(options.idleSnapshot),
        events_(std::move(events)),
        start_(std::chrono::steady_clock::now()) {
    frame_.assign(std::size_t(size_.cx * size_.cy), 0);
  }

  SIZE Size() const override { return size_; }

  void Present(const Frame& frame) override {
    for (int y = 0; y < size_.cy && y < frame.height; ++y)
      std::memcpy(&frame_[std::size_t(y * size_.cx)], frame.pixels + std::ptrdiff_t(y) * frame.stride,
                  std::size_t(std::min<int>(size_.cx, frame.width)) * 4);
    changed_ = true;
  }

  bool Capture(std::vector<std::uint32_t>& pixels, SIZE& size) override {
    pixels = frame_;
    size = size_;
    return true;
  }

  bool PollInput(InputEvent& event) override {
    // A step that failed ends the run: the steps after it are not played.
    if (!Failure().empty()) {
      if (quitGiven_) return false;
      events_.clear();
      event = InputEvent{};
      event.kind = InputEvent::Kind::Quit;
      quitGiven_ = true;
      return true;
    }
    // A step is handled completely, the program seen idle, before the next
    // one comes: a key that moves the focus has moved it before the text
    // after it is typed, as it has for a person.
    if (!stepHandled_) return false;
    while (!events_.empty() && Elapsed() >= events_.front().due) {
      if (events_.front().settle) {
        if (!Settled()) return false;
        continue;
      }
      stepHandled_ = !events_.front().endsStep;
      event = std::move(events_.front().event);
      events_.pop_front();
      quitGiven_ = quitGiven_ || event.kind == InputEvent::Kind::Quit;
      return true;
    }
    return false;
  }

  DWORD NextInputDelay() override {
    if (!Failure().empty()) return quitGiven_ ? INFINITE : 0;
    // The program reports itself idle before it sleeps.
    if (events_.empty() || !stepHandled_) return INFINITE;
    DWORD now = Elapsed();
    if (events_.front().due > now) return events_.front().due - now;
    if (!settling_ || settledIdle_) return 0;
    // Busy work ends on other threads without waking this one: look again soon.
    const DWORD spent = SinceSettleStart();
    return std::min(kSettlePoll, spent < events_.front().limit ? events_.front().limit - spent : 0);
  }

  void Idle(bool busy) override {
    stepHandled_ = true;
    if (settling_ && !busy) settledIdle_ = true;
    if (idlePath_.empty() || !changed_) return;
    changed_ = false;
    Frame frame{size_.cx, size_.cy, frame_.data(), size_.cx};
    std::string why;
    if (!WriteFramePng(frame, idlePath_, &why)) Fail("--snapshot: " + why);
  }

 private:
  static DWORD Since(std::chrono::steady_clock::time_point from) {
    return DWORD(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count());
  }
  DWORD Elapsed() const { return Since(start_); }
  DWORD SinceSettleStart() const { return Since(settleStart_); }

  // The settle step at the front: starts it, or ends it once the program
  // was seen idle with nothing busy since it started (or its limit passed);
  // the steps after it then count their times from now.
  bool Settled() {
    const ScriptedEvent& step = events_.front();
    if (!settling_) {
      settling_ = true;
      settledIdle_ = false;
      settleStart_ = std::chrono::steady_clock::now();
      return false;
    }
    if (!settledIdle_) {
      if (SinceSettleStart() < step.limit) return false;
      std::fprintf(stderr, "headless script: settle: the program was still busy after %u ms; going on\n",
                   unsigned(step.limit));
    }
    settling_ = false;
    events_.pop_front();
    start_ = std::chrono::steady_clock::now();
    return true;
  }

  SIZE size_;
  std::string idlePath_;
  std::deque<ScriptedEvent> events_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::uint32_t> frame_;
  bool changed_ = false;
  bool stepHandled_ = true;   // the program was idle since the last step's input
  bool settling_ = false;     // a settle step at the front has started
  bool settledIdle_ = false;  // and the program was idle since, with nothing busy
  bool quitGiven_ = false;    // the run's end was asked for
  std::chrono::steady_clock::time_point settleStart_;
};

}  // namespace

std::unique_ptr<Screen> CreateHeadlessScreen(const ScreenOptions& options, std::string* error) {
  std::deque<ScriptedEvent> events;
  if (!ParseScript(options.script, ScreenSizeOf(options), events, error)) return nullptr;
  return std::make_unique<HeadlessScreen>(options, std::move(events));
}

}  // namespace platform
