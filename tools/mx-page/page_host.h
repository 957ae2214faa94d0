// The browser's page view without the rest of the program: a window over
// the handset's work area, as the main frame is, holding the browser's view
// window with its engine. A page is therefore fetched, parsed, styled,
// given its boxes (form controls included), its style sheets and pictures,
// laid out and painted exactly as the browser does it. The loader's
// questions keep their preset answers (no certificate problem is accepted,
// nothing is saved); a question only the user could answer (a login, a
// script dialog) is cancelled when the time is up. Files and the cache live
// under the device root ($MARLIX_ROOT).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"
#include "tools/mx-page/page_copy.h"

class BrowserViewWindow;
class Document;

struct StageTime {
  std::string stage;
  double seconds;
};

class PageHost {
 public:
  // A headless handset screen, upright or on its side (320 wide), and the
  // view over its work area.
  explicit PageHost(bool landscape);
  ~PageHost();
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Opens the page, its card `card` when given (else the one the URL names,
  // else the first), and runs the UI thread until the page and all it loads
  // are done. False with *error when no document came.
  bool Load(const std::string& target, const std::string& card, std::string* error);

  Document& GetDocument();
  BrowserViewWindow& GetView() { return *m_view; }
  // The window that holds the view: what the screen shows of the page.
  HWND GetFrame() const { return m_frame; }
  const std::vector<StageTime>& Times() const { return m_times; }
  // Texts of the load's failures (an error page may still be shown).
  const std::vector<std::string>& Failures() const { return m_failures; }

 private:
  static LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The engine's UI events: the stages and the failures.
  void OnEngineEvents();
  // The URL of a target: URLs as they are, a host file as a file: URL of
  // the device, copied under the device root when it lies elsewhere.
  std::optional<std::string> UrlOf(const std::string& target, std::string* error);
  // Runs the UI thread until the page is done; false when the time ran out.
  bool RunUntilDone();
  void Lap(const char* stage);

  HWND m_frame = nullptr;
  std::unique_ptr<BrowserViewWindow> m_view;
  bool m_documentCame = false;
  std::vector<std::string> m_failures;
  PageCopy m_copy;  // a host file shown through the device
  std::vector<StageTime> m_times;
  std::chrono::steady_clock::time_point m_lapStart;
};
