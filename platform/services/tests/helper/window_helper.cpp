// The two instances of the window hand-over, as real processes.
#include "platform/services/tests/helper/window_helper.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/sys/threads.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/windows.h"

namespace services_helper {
namespace {

constexpr ULONG_PTR kCommandLineTag = 32980;

HANDLE g_inputEnded = nullptr;
bool g_hang = false;
bool g_ready = false;  // activations while the windows are made are not reported

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

LRESULT ServedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const std::u16string text(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
      Say("copydata " + std::to_string(data->dwData) + " " + platform::ToUtf8(text));
      if (g_hang) WaitForSingleObject(g_inputEnded, INFINITE);
      return 1;
    }
    case WM_ACTIVATE:
      if (g_ready && LOWORD(wParam) != WA_INACTIVE) Say("active");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int ServeWindow(int argc, char** argv) {
  if (argc < 4) return 64;
  g_hang = argc > 4 && std::string(argv[4]) == "hang";
  g_inputEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const WideString className = platform::ToWide(argv[2]);
  const WideString title = platform::ToWide(argv[3]);
  WNDCLASSW cls{};
  cls.lpfnWndProc = ServedProc;
  cls.lpszClassName = className.c_str();
  if (!RegisterClassW(&cls)) return 65;
  HWND served = CreateWindowExW(0, className.c_str(), title.c_str(), WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND other = CreateWindowExW(0, className.c_str(), u"other", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  if (!served || !other) return 66;
  SetActiveWindow(other);
  std::thread([served] {
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    SetEvent(g_inputEnded);
    PostMessageW(served, WM_CLOSE, 0, 0);
  }).detach();
  g_ready = true;
  Say("ready");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

int HandOver(int argc, char** argv) {
  if (argc != 4) return 64;
  const WideString className = platform::ToWide(argv[2]);
  const WideString commandLine = platform::ToWide(argv[3]);
  HWND window = FindWindowW(className.c_str(), nullptr);
  if (!window) {
    Say("none");
    return 0;
  }
  COPYDATASTRUCT data{kCommandLineTag, static_cast<DWORD>(commandLine.size() * 2),
                      const_cast<char16_t*>(commandLine.data())};
  Say("answer " + std::to_string(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data))));
  return 1;
}

}  // namespace services_helper
