// The program's outermost control flow on the UI thread: the command line,
// the hand-over to an instance that already runs, the single-instance
// mutex, the main frame and the run loop.
#pragma once

#include <memory>
#include <string>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class MainFrame;

// The single-instance mutex's name and the WM_COPYDATA hand-over's window class.
inline constexpr const char16_t* kInstanceMutexName = u"DC2A2340-EBBA-4d49-A977-71FCF2EE31AC";

class Application {
 public:
  static Application& Instance();

  // The mutex (failing when another instance holds it), the event and the
  // main frame (no window yet).
  bool Init();
  // The main frame goes, the mutex is released. For the process's end
  // only: the page shown is left whole for the system to take back.
  void Exit();
  MainFrame* GetMainFrame() { return m_frame.get(); }
  HWND GetViewWindowHandle();
  // The start page and the removal of a stale update; messages until the
  // first data connection, then the update check when it is due; then
  // messages until WM_QUIT.
  void Run(const WideString* startUrl);

 private:
  Application() = default;
  // False when WM_QUIT came first (taken off the queue).
  bool WaitForFirstConnection();

  HANDLE m_mutex = nullptr;
  HANDLE m_event = nullptr;
  std::unique_ptr<MainFrame> m_frame;
};

// Hands the command line to the window of the class, in this or another
// process of the device, through WM_COPYDATA with `tag`; false when there is
// no such window. `error` is 0 when the window took the command line, else
// why it did not get it (ERROR_INVALID_PARAMETER: too long to hand over,
// ERROR_TIMEOUT: it did not answer, ERROR_INVALID_WINDOW_HANDLE: it is gone).
bool HandOverToRunningInstance(const char16_t* className, ULONG_PTR tag, WideStringView commandLine, DWORD& error);

// How a start ended, for the program to tell its user in a line.
enum class StartOutcome {
  kRan,              // the browser ran until it was closed
  kHandedOver,       // the address went to the browser running for the device
  kBroughtToFront,   // no address: the running browser came to the front
  kNotHandedOver,    // a browser runs for the device but did not get the address
  kAddressTooLong,   // longer than any address the browser opens
  kNoRuntimeFolder,  // no private folder for the device's instance lock
  kNoWindow,         // the main window could not be made
};

struct StartReport {
  StartOutcome outcome = StartOutcome::kRan;
  WideString address;   // the start address, "http://" added, when there is one
  DWORD error = 0;      // kNotHandedOver: as HandOverToRunningInstance's
  std::string problem;  // kNoRuntimeFolder: what is wrong with the folder
};

// The whole program on the UI thread, as the device's entry point runs it:
// 0 when the browser ran, or when it ran already and was brought to the
// front; 1 when the address was handed to the running browser or the main
// window could not be made; 3 when the start could do neither (the address
// is not handed over or too long, or the device has no runtime folder).
int RunBrowser(WideStringView commandLine, StartReport* report = nullptr);
