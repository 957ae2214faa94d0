// The main frame's commands: navigation, the dialogs it opens, and the
// find bar with its layout.
#include "shell/frame/main_frame.h"

#include <algorithm>
#include <array>

#include "base/text/text_conversion.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/filedialog/filedialog.h"
#include "platform/ui/windows.h"
#include "render/window_view.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/page_source_dialog.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/update/update_command.h"

void MainFrame::OnCommand(int command, HWND owner) {
  BrowserHost& host = Host();
  switch (command) {
    case kCommandHome:
      OnHome();
      return;
    case kCommandFavorites:
      OnFavorites();
      return;
    case kCommandGeneralSettings:
      OnGeneralSettings(owner);
      return;
    case kCommandNetworkSettings:
      OnNetworkSettings(owner);
      return;
    case kCommandAppearanceSettings:
      OnAppearanceSettings(owner);
      return;
    case kCommandReload:
      host.Reload(0, 0);
      return;
    case kCommandEnterLocation:
      OnEnterLocation();
      return;
    case kCommandOpenFile:
      OnOpenFile();
      return;
    case kCommandPageSource:
      ShowPageSource(m_window, host.GetPageSourceText());
      return;
    case kCommandExit:
      DestroyWindow(m_window);
      return;
    case kCommandAbout:
      ShowAbout();
      return;
    case kCommandStop:
      host.Stop();
      InvalidateRect(m_view.Window(), nullptr, TRUE);
      OnPageDone();
      return;
    case kCommandBack:
      SetFocus(m_view.Window());
      host.Back();
      return;
    case FindBar::kSearchUp:
    case FindBar::kMatchCase:
    case FindBar::kMatchWholeWord:
      if (m_findBar != nullptr) SendMessageW(m_findBar->Window(), WM_COMMAND, static_cast<WPARAM>(command), 0);
      return;
    case kCommandFindText:
      OnFind();
      return;
    case kCommandOnlineUpdate:
      RunOnlineUpdateCommand(m_window, m_registry);
      return;
    case FindBar::kFindNext:
      OnFindNext();
      return;
    case FindBar::kClose:
      CloseFind();
      return;
    default:
      return;
  }
}

void MainFrame::OnHome() {
  SetFocus(m_view.Window());
  const char* home = HomePage();
  if (*home != '\0') Host().OpenUrl(NarrowToWide(home, 0), false, 0);
}

void MainFrame::OnEnterLocation() {
  if (m_location.Run(m_window) != IDOK) return;
  const WideString url = m_location.GetUrl();
  if (!url.empty()) Host().OpenUrl(url, false, 0);
}

void MainFrame::OnOpenFile() {
  std::array<char16_t, 260> path{};
  OPENFILENAMEEXW request{};
  request.lStructSize = OPENFILENAMEEX_SIZE_DEVICE;
  request.hwndOwner = m_window;
  request.lpstrFilter = u"All (*.*)\0*.*\0";
  request.lpstrFile = path.data();
  request.nMaxFile = static_cast<DWORD>(path.size());
  request.lpstrTitle = u"Open File";
  request.Flags = 0x81000;
  request.dwSortOrder = OFN_SORTORDER_NAME;
  if (!GetOpenFileNameExW(&request)) return;
  Host().OpenUrl(WideString(u"file:///") + path.data(), false, 0);
}

void MainFrame::OnFind() {
  if (m_findBar == nullptr) {
    m_findBar = std::make_unique<FindBar>();
    if (m_findBar->Create(m_window) == nullptr) {
      m_findBar.reset();
      return;
    }
    m_firstSearch = true;
  }
  ShowWindow(m_findBar->Window(), SW_SHOW);
  Relayout(false);
}

void MainFrame::OnFindNext() {
  if (m_findBar == nullptr) return;
  const WideString text = m_findBar->GetText();
  WindowView* view = Host().GetView();
  if (text.empty() || view == nullptr) return;
  const bool matchCase = m_findBar->MatchCase();
  const bool wholeWord = m_findBar->MatchWholeWord();
  const bool backward = m_findBar->SearchUp();
  const int found = m_firstSearch ? view->FindText(text, matchCase, wholeWord, backward)
                                  : view->FindInPage(text, matchCase, wholeWord, backward);
  // A failed search starts over at the next press, from the page's start.
  m_firstSearch = found == 0;
}

void MainFrame::CloseFind() {
  if (m_findBar == nullptr) return;
  DestroyWindow(m_findBar->Window());
  m_findBar.reset();
  Relayout(true);
}

void MainFrame::Relayout(bool focusView) {
  const RECT area = GetWorkArea();
  if (m_progress.Window() != nullptr) {
    SetWindowPos(m_progress.Window(), nullptr,
                 area.right - GetSystemMetrics(SM_CXVSCROLL) - ProgressView::kFrameSize, area.top,
                 ProgressView::kFrameSize, ProgressView::kFrameSize, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The frame's client area: the view above, the find bar along the bottom.
  RECT client{};
  GetClientRect(m_window, &client);
  if (m_findBar != nullptr && IsWindowVisible(m_findBar->Window())) {
    RECT bar{};
    GetWindowRect(m_findBar->Window(), &bar);
    const LONG barHeight = bar.bottom - bar.top;
    client.bottom = std::max<LONG>(client.bottom - barHeight, 0);
    SetWindowPos(m_findBar->Window(), nullptr, 0, client.bottom, client.right, barHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  SetWindowPos(m_view.Window(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
  if (focusView) SetFocus(m_view.Window());
}
