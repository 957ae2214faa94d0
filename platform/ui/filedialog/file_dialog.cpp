// GetOpenFileNameW and GetSaveFileNameW: a modal dialog with the folder's
// list and a name field, over the device file system only.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/virtual_keys.h"
#include "platform/sys/files.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/filedialog/file_names.h"
#include "platform/ui/filedialog/filedialog.h"
#include "platform/ui/shellbar/menu_bar.h"

namespace platform::filedialog {
namespace {

// Commands of the two soft keys, apart from Enter (IDOK) and Back (IDCANCEL).
constexpr int kSoftOk = 0x7F01;
constexpr int kSoftCancel = 0x7F02;
constexpr char16_t kDefaultFolder[] = u"\\My Documents";

thread_local DWORD t_lastError = 0;

struct Entry {
  std::u16string name;
  bool folder;
  std::uint64_t size;
  std::uint64_t written;  // FILETIME ticks
};

struct DialogRun {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  DWORD sortOrder = OFN_SORTORDER_AUTO;
  std::u16string folder;
  std::u16string initialName;
  std::vector<std::u16string> patterns;
  std::vector<Entry> entries;
  std::u16string chosen;
  WNDPROC listProc = nullptr;
  WNDPROC editProc = nullptr;
};

DialogRun* RunOf(HWND dialog) { return reinterpret_cast<DialogRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Matches(const DialogRun& run, const std::u16string& name) {
  if (run.patterns.empty()) return true;
  return std::any_of(run.patterns.begin(), run.patterns.end(),
                     [&](const std::u16string& pattern) { return MatchesPattern(name, pattern); });
}

// The folders, then the files that match the filter, in the asked order.
std::vector<Entry> ReadFolder(const DialogRun& run) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(JoinPath(run.folder, u"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::u16string name = data.cFileName;
    if (!IsPlainName(name) || (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) continue;
    const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (folder || Matches(run, name)) {
      entries.push_back({name, folder, (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                         (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                             data.ftLastWriteTime.dwLowDateTime});
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  const DWORD key = run.sortOrder & 0xFFFF;
  const bool ascending = run.sortOrder & OFN_SORTORDER_ASCENDING;
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const std::uint64_t x = key == OFN_SORTORDER_DATE ? a.written : key == OFN_SORTORDER_SIZE ? a.size : 0;
    const std::uint64_t y = key == OFN_SORTORDER_DATE ? b.written : key == OFN_SORTORDER_SIZE ? b.size : 0;
    if (x != y) return ascending ? x < y : x > y;
    return CompareNoCase16(a.name, b.name) < 0;
  });
  return entries;
}

std::u16string Caption(const DialogRun& run) {
  return run.ofn->lpstrTitle ? run.ofn->lpstrTitle : run.save ? u"Save As" : u"Open";
}

// Fills the list, selects the row named `select` (else the first), and
// shows the folder in the caption.
void ShowFolder(HWND dialog, DialogRun& run, const std::u16string& select) {
  run.entries = ReadFolder(run);
  HWND list = GetDlgItem(dialog, lst1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const Entry& entry = run.entries[i];
    const std::u16string row = entry.folder ? entry.name + u"\\" : entry.name;
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    if (entry.name == select) selected = int(at);
  }
  if (!run.entries.empty()) SendMessageW(list, LB_SETCURSEL, WPARAM(selected), 0);
  SetWindowTextW(dialog, (Caption(run) + u": " + run.folder).c_str());
}

const Entry* Selected(HWND dialog, const DialogRun& run) {
  const LRESULT row = SendDlgItemMessageW(dialog, lst1, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return nullptr;
  const auto index = std::size_t(SendDlgItemMessageW(dialog, lst1, LB_GETITEMDATA, WPARAM(row), 0));
  return index < run.entries.size() ? &run.entries[index] : nullptr;
}

void EnterFolder(HWND dialog, DialogRun& run, const std::u16string& name) {
  run.folder = JoinPath(run.folder, name);
  ShowFolder(dialog, run, u"");
}

// A question or a notice over the dialog; true for Yes (or OK).
bool Ask(HWND dialog, const DialogRun& run, const std::u16string& text, UINT type) {
  const int answer = MessageBoxW(dialog, text.c_str(), Caption(run).c_str(), type);
  return answer == IDYES || answer == IDOK;
}

// Takes a file name in the current folder: the dialog ends, or stays open
// when the name cannot be taken or the user says no.
void Choose(HWND dialog, DialogRun& run, std::u16string name) {
  const DWORD flags = run.ofn->Flags;
  std::u16string path = JoinPath(run.folder, name);
  if (IsFolder(path)) {
    EnterFolder(dialog, run, name);
    SetDlgItemTextW(dialog, edt1, u"");
    return;
  }
  if (run.save || !Exists(path)) {
    // A name typed without extension gets the default one, unless (opening)
    // a file of exactly that name exists.
    name = WithDefaultExtension(std::move(name), run.ofn->lpstrDefExt);
    path = JoinPath(run.folder, name);
    if (IsFolder(path)) {
      Ask(dialog, run, name + u"\nThis name belongs to a folder.", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  const bool exists = Exists(path);
  if (!run.save && !exists && (flags & OFN_FILEMUSTEXIST)) {
    Ask(dialog, run, name + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (run.save && exists && (flags & OFN_OVERWRITEPROMPT) &&
      !Ask(dialog, run, name + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION)) {
    return;
  }
  run.chosen = path;
  EndDialog(dialog, IDOK);
}

// The name field's text: a folder to enter or a file to take.
void TakeTypedName(HWND dialog, DialogRun& run) {
  WCHAR text[MAX_PATH] = {};
  GetDlgItemTextW(dialog, edt1, text, MAX_PATH);
  std::u16string_view name(text);
  while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  if (name.empty()) {
    MessageBeep(MB_OK);
    return;
  }
  if (!IsPlainName(name)) {
    Ask(dialog, run, std::u16string(name) + u"\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Choose(dialog, run, std::u16string(name));
}

// Enter or the left soft key.
void Accept(HWND dialog, DialogRun& run) {
  if (GetFocus() != GetDlgItem(dialog, lst1)) {
    TakeTypedName(dialog, run);
    return;
  }
  const Entry* entry = Selected(dialog, run);
  if (!entry) {
    TakeTypedName(dialog, run);
  } else if (entry->folder) {
    EnterFolder(dialog, run, entry->name);
  } else {
    Choose(dialog, run, entry->name);
  }
}

// Back: up one folder, or out of the dialog from the root.
void Back(HWND dialog, DialogRun& run) {
  if (run.folder == u"\\") {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  const std::u16string left = run.folder.substr(run.folder.find_last_of(u'\\') + 1);
  run.folder = ParentFolder(run.folder);
  ShowFolder(dialog, run, left);
}

// The list and the name field pass the soft keys to the dialog.
LRESULT ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(control);
  DialogRun* run = RunOf(dialog);
  const bool isList = GetDlgCtrlID(control) == lst1;
  WNDPROC original = isList ? run->listProc : run->editProc;
  if (message == WM_KEYDOWN && (wParam == VK_F1 || wParam == VK_F2)) {
    SendMessageW(dialog, WM_COMMAND, wParam == VK_F1 ? kSoftOk : kSoftCancel, 0);
    return 0;
  }
  if (message == WM_KEYDOWN && wParam == VK_TBACK && !isList) {
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return CallWindowProcW(original, control, message, wParam, lParam);
}

// The soft-key bar: "OK" on the left key, "Cancel" on the right. Without a
// bar the two keys still work through the controls.
void AddSoftKeys(HWND dialog) { CreateLabelledBar(dialog, {{kSoftOk, u"OK"}, {kSoftCancel, u"Cancel"}}); }

void Init(HWND dialog, DialogRun& run) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&run));
  HWND list = GetDlgItem(dialog, lst1);
  HWND edit = GetDlgItem(dialog, edt1);
  run.listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, LONG_PTR(&ControlProc)));
  run.editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(&ControlProc)));
  // Back deletes in the name field while it holds text; in an empty one it cancels.
  LetBackDeleteInField(edit);
  SendMessageW(edit, EM_LIMITTEXT, MAX_PATH - 1, 0);
  SetWindowTextW(edit, run.initialName.c_str());
  ShowFolder(dialog, run, run.initialName);
  AddSoftKeys(dialog);
  SetFocus(run.save ? edit : list);
}

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog, *reinterpret_cast<DialogRun*>(lParam));
    return FALSE;  // the focus is set
  }
  DialogRun* run = RunOf(dialog);
  if (!run || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
    case kSoftOk:
      Accept(dialog, *run);
      return TRUE;
    case IDCANCEL:
      Back(dialog, *run);
      return TRUE;
    case kSoftCancel:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case lst1:
      if (HIWORD(wParam) == LBN_DBLCLK) {
        Accept(dialog, *run);
      } else if (HIWORD(wParam) == LBN_SELCHANGE) {
        // A chosen file's name goes into the name field, as the user would type it.
        // Selected whole, so that typing replaces it.
        if (const Entry* entry = Selected(dialog, *run); entry && !entry->folder) {
          SetDlgItemTextW(dialog, edt1, entry->name.c_str());
          SendDlgItemMessageW(dialog, edt1, EM_SETSEL, 0, -1);
        }
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The dialog for the handset's work area: the list fills it above the name field.
std::string Template() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int height = std::max<int>(work.bottom - work.top, 80);
  const int fieldTop = height - 28;
  return "style WS_POPUP | WS_CAPTION\n"
         "size 240 " + std::to_string(height) + "\n"
         "control LISTBOX \"\" " + std::to_string(lst1) + " 2 2 236 " + std::to_string(fieldTop - 6) +
         " WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT\n"
         "control EDIT \"\" " + std::to_string(edt1) + " 2 " + std::to_string(fieldTop) +
         " 236 24 WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL\n";
}

// Where the dialog opens: the initial folder, else the folder of the path
// passed in, else "\My Documents", else the root; only existing folders.
void PlaceStart(DialogRun& run) {
  const OPENFILENAMEW& ofn = *run.ofn;
  std::u16string passed(ofn.lpstrFile, std::find(ofn.lpstrFile, ofn.lpstrFile + ofn.nMaxFile, u'\0'));
  const std::size_t slash = passed.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? passed : passed.substr(slash + 1);
  if (IsPlainName(name)) run.initialName = name;
  std::vector<std::u16string> candidates;
  if (ofn.lpstrInitialDir) candidates.emplace_back(ofn.lpstrInitialDir);
  if (slash != std::u16string::npos) candidates.push_back(passed.substr(0, slash));
  candidates.emplace_back(kDefaultFolder);
  run.folder.assign(1, u'\\');  // the root (assigning the literal trips a false -Wrestrict in GCC 12)
  for (const std::u16string& candidate : candidates) {
    auto folder = CanonicalFolder(candidate);
    if (folder && IsFolder(*folder)) {
      run.folder = *folder;
      return;
    }
  }
}

// Writes the chosen path and its parts into the caller's structure.
bool Deliver(DialogRun& run) {
  OPENFILENAMEW& ofn = *run.ofn;
  const std::u16string& path = run.chosen;
  const std::size_t nameAt = path.find_last_of(u'\\') + 1;
  const std::u16string name = path.substr(nameAt);
  if (path.size() + 1 > ofn.nMaxFile || (ofn.lpstrFileTitle && name.size() + 1 > ofn.nMaxFileTitle)) {
    if (ofn.nMaxFile >= 1) ofn.lpstrFile[0] = char16_t(std::min<std::size_t>(path.size() + 1, 0xFFFF));
    t_lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(path.begin(), path.end(), ofn.lpstrFile);
  ofn.lpstrFile[path.size()] = 0;
  if (ofn.lpstrFileTitle) {
    std::copy(name.begin(), name.end(), ofn.lpstrFileTitle);
    ofn.lpstrFileTitle[name.size()] = 0;
  }
  ofn.nFileOffset = WORD(nameAt);
  ofn.nFileExtension = WORD(ExtensionOffset(path));
  ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt) {
    std::u16string_view extension = ofn.nFileExtension ? std::u16string_view(path).substr(ofn.nFileExtension) : u"";
    std::u16string_view wanted = ofn.lpstrDefExt[0] == u'.' ? ofn.lpstrDefExt + 1 : ofn.lpstrDefExt;
    if (!EqualsNoCase16(extension, wanted)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  }
  return true;
}

// Checks the structure's size field (and clears the last error for the run).
bool SizeIs(const OPENFILENAMEW* ofn, std::initializer_list<DWORD> sizes) {
  t_lastError = 0;
  if (ofn && std::find(sizes.begin(), sizes.end(), ofn->lStructSize) != sizes.end()) return true;
  t_lastError = CDERR_STRUCTSIZE;
  return false;
}

BOOL Run(LPOPENFILENAMEW ofn, bool save, DWORD sortOrder) {
  if (ofn->lpfnHook || (ofn->Flags & OFN_ENABLEHOOK)) {
    t_lastError = CDERR_NOHOOK;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0 || (ofn->Flags & OFN_ENABLETEMPLATE)) {
    t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  DialogRun run;
  run.ofn = ofn;
  run.save = save;
  run.sortOrder = sortOrder;
  const auto filters = FilterPatterns(ofn->lpstrFilter);
  if (!filters.empty()) {
    if (ofn->nFilterIndex == 0 || ofn->nFilterIndex > filters.size()) ofn->nFilterIndex = 1;
    run.patterns = filters[ofn->nFilterIndex - 1];
  }
  PlaceStart(run);
  const std::string text = Template();
  const INT_PTR answer = DialogBoxIndirectParamW(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(text.c_str()),
                                                 ofn->hwndOwner, DialogProc, reinterpret_cast<LPARAM>(&run));
  if (answer == -1) {
    t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  return answer == IDOK && Deliver(run);
}

}  // namespace
}  // namespace platform::filedialog

using platform::filedialog::Run;
using platform::filedialog::SizeIs;

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  return SizeIs(ofn, {sizeof(OPENFILENAMEW), OPENFILENAME_SIZE_VERSION_400W}) && Run(ofn, false, OFN_SORTORDER_AUTO);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
  return SizeIs(ofn, {sizeof(OPENFILENAMEW), OPENFILENAME_SIZE_VERSION_400W}) && Run(ofn, true, OFN_SORTORDER_AUTO);
}

BOOL GetOpenFileNameExW(LPOPENFILENAMEEXW ofn) {
  return SizeIs(ofn, {sizeof(OPENFILENAMEEXW), OPENFILENAMEEX_SIZE_DEVICE}) && Run(ofn, false, ofn->dwSortOrder);
}

DWORD CommDlgExtendedError() { return platform::filedialog::t_lastError; }
