#include "shell/dialogs/shell_dialogs.h"

#include <algorithm>

#include "base/text/resource_string.h"
#include "platform/screen/virtual_keys.h"
#include "platform/sys/files.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"

void InitFullScreenDialog(HWND dialog) {
  SHINITDLGINFO info{};
  info.dwMask = SHIDIM_FLAGS;
  info.hDlg = dialog;
  info.dwFlags = SHIDIF_SIZEDLGFULLSCREEN;
  SHInitDialog(&info);
}

RECT GetWorkArea() {
  RECT area{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

bool CreateSoftKeyBar(HWND window, UINT resourceId, HWND& bar, HMENU* popup) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = window;
  info.dwFlags = resourceId == 0 ? SHCMBF_EMPTYBAR : 0;
  info.nToolBarId = resourceId;
  if (!SHCreateMenuBar(&info)) return false;
  bar = info.hwndMB;
  if (popup != nullptr) {
    TBBUTTONINFOW button{};
    button.cbSize = sizeof button;
    button.dwMask = TBIF_LPARAM | TBIF_BYINDEX;
    *popup = SendMessageW(bar, TB_GETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&button)) >= 0
                 ? reinterpret_cast<HMENU>(button.lParam)
                 : nullptr;
  }
  return true;
}

void SetSoftKey(HWND bar, int command, WideStringView text, int index) {
  WideString copy(text);
  TBBUTTONINFOW button{};
  button.cbSize = sizeof button;
  button.dwMask = TBIF_COMMAND | TBIF_TEXT | TBIF_BYINDEX;
  button.idCommand = command;
  button.pszText = copy.data();
  SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
}

void SetSoftKey(HWND bar, int command, UINT stringId, int index) {
  LPCWSTR text = LoadResourceString(stringId);
  SetSoftKey(bar, command, text != nullptr ? WideStringView(text) : WideStringView(), index);
}

void OverrideBackKey(HWND bar) {
  constexpr WORD kOptions = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
  SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(kOptions, kOptions));
}

bool IsBackHotKey(LPARAM lParam) { return HIWORD(lParam) == VK_TBACK; }

bool InitCloseOnlyDialog(HWND dialog) {
  constexpr UINT kCloseBar = 10013;
  constexpr UINT kCloseText = 33;
  InitFullScreenDialog(dialog);
  HWND bar = nullptr;
  if (!CreateSoftKeyBar(dialog, kCloseBar, bar)) return false;
  SetSoftKey(bar, IDCANCEL, kCloseText, 1);
  return true;
}

bool EnsureWindowClass(const char16_t* name, WNDPROC procedure) {
  WNDCLASSW info{};
  info.lpfnWndProc = procedure;
  info.lpszClassName = name;
  return RegisterClassW(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HFONT SetDlgItemFont(HWND dialog, int controlId, int height) {
  LOGFONTW description{};
  description.lfHeight = height;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  HFONT font = CreateFontIndirectW(&description);
  SendDlgItemMessageW(dialog, controlId, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return font;
}

WideString WindowText(HWND window, std::size_t limit) {
  const int length = GetWindowTextLengthW(window);
  WideString text(std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), limit) + 1, u'\0');
  const int read = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(read, 0)));
  return text;
}

WideString TrimSpace(WideStringView text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && platform::IsSpace16(text[first])) ++first;
  while (last > first && platform::IsSpace16(text[last - 1])) --last;
  return WideString(text.substr(first, last - first));
}

namespace {

// A folder that is there counts as made, even where the file system
// answers a creation in a read-only parent with "access denied"; a file of
// that name ("already exists" too) is no folder.
bool MakeFolder(const WideString& folder) {
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool CreateDirectoryPath(WideStringView path) {
  for (std::size_t slash = path.find(u'\\', 1); slash != WideStringView::npos; slash = path.find(u'\\', slash + 1)) {
    if (!MakeFolder(WideString(path.substr(0, slash)))) return false;
  }
  return MakeFolder(WideString(path));
}
