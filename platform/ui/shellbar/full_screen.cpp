// Full-screen windows: dialogs sized to the work area above the soft-key
// bar, and windows stretched over the title bar.
#include "platform/ui/shellbar/menu_bar.h"

namespace {

// Sizes windows against the work area that the system reports. SHInitDialog gives a dialog the
// whole work area or extends it to the bottom of the screen, while SHFullScreen moves a window's
// top edge only. Both check the handle first and then go through Place, which keeps the z-order
// and activation as they were.
RECT WorkArea() {
  RECT work{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

BOOL Place(HWND window, const RECT& rect) {
  return SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BOOL SHInitDialog(PSHINITDLGINFO info) {
  if (!info || !IsWindow(info->hDlg)) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  RECT area = WorkArea();
  if (info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR) area.bottom = GetSystemMetrics(SM_CYSCREEN);
  else if (!(info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN))) return TRUE;
  return Place(info->hDlg, area);
}

BOOL SHFullScreen(HWND window, DWORD state) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if ((state & SHFS_HIDETASKBAR) && (state & SHFS_SHOWTASKBAR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT rect;
  GetWindowRect(window, &rect);
  const int workTop = WorkArea().top;
  // Only the top moves, so the height changes: a window from 26 to 294 becomes 0 to 294. One
  // already at or above 0 is left alone.
  if ((state & SHFS_HIDETASKBAR) && rect.top > 0) {
    rect.top = 0;
    return Place(window, rect);
  }
  if ((state & SHFS_SHOWTASKBAR) && rect.top < workTop) {
    rect.top = workTop;
    return Place(window, rect);
  }
  return TRUE;
}
