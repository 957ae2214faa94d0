// The headless screen: input from a script, frames kept in memory and
// written as PNG on request and when the program goes idle.
#include <chrono>
#include <cstring>
#include <deque>
#include <sstream>

#include "platform/screen/key_names.h"
#include "platform/screen/screen.h"
#include "platform/sys/threads.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

struct ScriptedEvent {
  DWORD due = 0;  // milliseconds after the start
  InputEvent event;
};

bool ParseScript(const std::vector<std::string>& lines, std::deque<ScriptedEvent>& events, std::string* error) {
  DWORD at = 0;
  auto fail = [&](std::size_t number, const std::string& why) {
    if (error) *error = "script line " + std::to_string(number + 1) + ": " + why;
    return false;
  };
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#') continue;
    auto add = [&](InputEvent e) { events.push_back(ScriptedEvent{at, std::move(e)}); };
    if (verb == "key") {
      std::string name, extra;
      UINT vk = 0;
      if (!(in >> name) || (in >> extra) || !KeyFromName(name, vk)) return fail(n, "unknown key '" + name + "'");
      InputEvent e;
      e.kind = InputEvent::Kind::KeyDown;
      e.virtualKey = vk;
      add(e);
      e.kind = InputEvent::Kind::KeyUp;
      add(e);
    } else if (verb == "text") {
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      for (char16_t c : ToWide(rest)) {
        InputEvent e;
        e.kind = InputEvent::Kind::Char;
        e.character = c;
        add(e);
      }
    } else if (verb == "tap") {
      int x = 0, y = 0;
      std::string extra;
      if (!(in >> x >> y) || (in >> extra)) return fail(n, "tap needs two numbers");
      InputEvent e;
      e.kind = InputEvent::Kind::PointerDown;
      e.x = x;
      e.y = y;
      add(e);
      e.kind = InputEvent::Kind::PointerUp;
      add(e);
    } else if (verb == "wait") {
      long ms = -1;
      std::string extra;
      if (!(in >> ms) || ms < 0 || ms > 3600000 || (in >> extra)) return fail(n, "wait needs milliseconds");
      at += DWORD(ms);
    } else if (verb == "snapshot") {
      std::string path;
      if (!(in >> path)) return fail(n, "snapshot needs a file name");
      InputEvent e;
      e.kind = InputEvent::Kind::Snapshot;
      e.path = path;
      add(e);
    } else if (verb == "quit") {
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
      : size_(options.landscape ? SIZE{320, 240} : SIZE{240, 320}),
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
    if (events_.empty() || Elapsed() < events_.front().due) return false;
    event = std::move(events_.front().event);
    events_.pop_front();
    return true;
  }

  DWORD NextInputDelay() override {
    if (events_.empty()) return INFINITE;
    DWORD now = Elapsed();
    return events_.front().due > now ? events_.front().due - now : 0;
  }

  void Idle() override {
    if (idlePath_.empty() || !changed_) return;
    changed_ = false;
    Frame frame{size_.cx, size_.cy, frame_.data(), size_.cx};
    WriteFramePng(frame, idlePath_, nullptr);
  }

 private:
  DWORD Elapsed() const {
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
                     .count());
  }

  SIZE size_;
  std::string idlePath_;
  std::deque<ScriptedEvent> events_;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::uint32_t> frame_;
  bool changed_ = false;
};

}  // namespace

std::unique_ptr<Screen> CreateHeadlessScreen(const ScreenOptions& options, std::string* error) {
  std::deque<ScriptedEvent> events;
  if (!ParseScript(options.script, events, error)) return nullptr;
  return std::make_unique<HeadlessScreen>(options, std::move(events));
}

}  // namespace platform
