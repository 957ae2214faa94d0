#include "tools/mx-page/page_host.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/text/text_conversion.h"
#include "loading/events/loader_event.h"
#include "loading/page_loader/status_info.h"
#include "platform/screen/screen.h"
#include "platform/sys/device_root.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/frame/browser_view_window.h"

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kPageLimit{60};
constexpr char16_t kFrameClass[] = u"MxPageFrame";

bool IsUrl(const std::string& target) {
  for (const char* scheme : {"http://", "https://", "file:"}) {
    if (target.rfind(scheme, 0) == 0) return true;
  }
  return false;
}

// A device path of the host path when it lies under the device root.
std::optional<std::string> DevicePathOf(const fs::path& host) {
  std::error_code failed;
  const fs::path root = fs::weakly_canonical(platform::DeviceRoot(), failed);
  const fs::path file = fs::weakly_canonical(host, failed);
  if (failed) return std::nullopt;
  const fs::path relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return "/" + relative.generic_string();
}

// Escapes what a URL path cannot hold as it is.
std::string UrlPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '#' || c == '?') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The URL with its fragment naming the card.
std::string WithCard(const std::string& url, const std::string& card) {
  if (card.empty()) return url;
  return url.substr(0, url.find('#')) + "#" + card;
}

// Ends every message loop, a modal dialog's among them: the time is up.
void TimeUp(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); }

}  // namespace

PageHost::PageHost(bool landscape) {
  platform::ScreenOptions options;
  options.landscape = landscape;
  std::string ignored;
  platform::AttachScreen(platform::CreateHeadlessScreen(options, &ignored));

  WNDCLASSW frameClass{};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.lpszClassName = kFrameClass;
  RegisterClassW(&frameClass);
  const RECT area = GetWorkArea();
  m_frame = CreateWindowExW(0, kFrameClass, u"", WS_POPUP | WS_VISIBLE, area.left, area.top, area.right - area.left,
                            area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_view = std::make_unique<BrowserViewWindow>();
  m_view->Create(m_frame, RECT{0, 0, area.right - area.left, area.bottom - area.top});
}

PageHost::~PageHost() {
  // The view and its engine first: the loader's threads may still call back
  // until they are gone.
  m_view.reset();
  if (m_frame != nullptr) DestroyWindow(m_frame);
  platform::DetachScreen();
}

Document& PageHost::GetDocument() { return *m_view->Host().GetDocument(); }

LRESULT PageHost::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PageHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kMessageEngineEvents:
      if (self != nullptr) self->OnEngineEvents();
      return 0;
    case kMessageViewRequest:
      // The loader's presets stand: redirects followed, nothing saved.
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void PageHost::OnEngineEvents() {
  while (std::unique_ptr<LoaderEvent> event = m_view->Host().GetEventQueue().Pop()) {
    switch (event->Code()) {
      case kHostDocumentReady:
        if (!m_documentCame) Lap("fetch, parse and first layout");
        m_documentCame = true;
        break;
      case kHostLoadFailed:
      case kHostConnectFailed:
        if (auto* object = dynamic_cast<ObjectEvent*>(event.get())) {
          if (StatusInfo* status = object->Get<StatusInfo>()) {
            m_failures.push_back(std::string(status->First()) + " (" + std::to_string(status->Code()) + ")");
          }
        }
        break;
      default:
        break;
    }
  }
}

void PageHost::Lap(const char* stage) {
  const auto now = std::chrono::steady_clock::now();
  m_times.push_back({stage, std::chrono::duration<double>(now - m_lapStart).count()});
  m_lapStart = now;
}

std::optional<std::string> PageHost::UrlOf(const std::string& target, std::string* error) {
  if (IsUrl(target)) return target;
  std::error_code failed;
  if (!fs::is_regular_file(target, failed)) {
    *error = "no such file: " + target;
    return std::nullopt;
  }
  std::optional<std::string> device = DevicePathOf(target);
  if (!device) device = m_copy.Make(target, error);
  if (!device) return std::nullopt;
  return "file://" + UrlPath(*device);
}

bool PageHost::RunUntilDone() {
  BrowserHost& host = m_view->Host();
  const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(kPageLimit.count() * 1000), TimeUp);
  bool inTime = true;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        inTime = false;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!inTime || !host.IsLoading()) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0);
  }
  KillTimer(nullptr, timer);
  // The engine's last events, and the paint of what the page became.
  OnEngineEvents();
  RedrawWindow(m_frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return inTime;
}

bool PageHost::Load(const std::string& target, const std::string& card, std::string* error) {
  m_lapStart = std::chrono::steady_clock::now();
  const std::optional<std::string> url = UrlOf(target, error);
  if (!url) return false;
  if (m_frame == nullptr || m_view->Window() == nullptr) {
    *error = "no window for the page";
    return false;
  }
  m_view->Host().OpenUrl(NarrowToWide(WithCard(*url, card), 0), false, 0);
  const bool inTime = RunUntilDone();
  if (m_documentCame) Lap("style sheets and pictures");
  if (!inTime) {
    *error = "no page within " + std::to_string(kPageLimit.count()) + " s";
    return false;
  }
  if (!m_documentCame) {
    *error = m_failures.empty() ? "no document came of " + *url : m_failures.back();
    return false;
  }
  return true;
}
