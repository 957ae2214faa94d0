/*
 * Asks whether and where to save a file and leaves the answer in m_path, which a caller reads once
 * Run has returned IDOK. Run hands the object's address to DialogBoxParamW, and Procedure keeps it
 * in the window so that later messages find their object. OnOk accepts m_path as it stands, while
 * OnSaveAs first replaces it with the path chosen in the file dialog. The caption and text must be
 * set before Run, because they are copied into the window once, on WM_INITDIALOG.
 */
#include "shell/downloads/save_file_dialog.h"

#include <array>

#include "platform/sys/files.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/filedialog/filedialog.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/resource_text.h"

namespace {

constexpr UINT kReplaceQuestion = 44;
constexpr UINT kAllFilesText = 72;

bool FileExists(const WideString& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Closed at once, since the handle's sharing mode would keep the file from being opened for
  // writing.
  CloseHandle(file);
  return true;
}

}  // namespace

INT_PTR SaveFileDialog::Run() {
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), GetActiveWindow(), Procedure,
                                         reinterpret_cast<LPARAM>(this));
  // A dialog that could not be created gives 0 or -1, which counts as a cancel.
  return result == IDOK ? IDOK : IDCANCEL;
}

void SaveFileDialog::OnAfterInit(HWND) {}

void SaveFileDialog::OnDestroyDialog(HWND) {}

INT_PTR SaveFileDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    reinterpret_cast<SaveFileDialog*>(lParam)->OnInitDialog(dialog);
    return TRUE;
  }
  auto* self = reinterpret_cast<SaveFileDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages can arrive before WM_INITDIALOG has stored the object or after WM_DESTROY has cleared
  // it.
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          self->OnOk(dialog);
          return TRUE;
        case kSaveAsId:
          self->OnSaveAs(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      self->OnDestroyDialog(dialog);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

void SaveFileDialog::OnInitDialog(HWND dialog) {
  SetWindowTextW(dialog, m_caption.c_str());
  SetDlgItemTextW(dialog, kTextId, m_text.c_str());
  HWND parent = GetParent(dialog);
  if (parent != nullptr) {
    RECT outer{};
    RECT own{};
    GetWindowRect(parent, &outer);
    GetWindowRect(dialog, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    // An owner spanning 0 to 240 and a dialog 200 wide give a left edge of 0 + (240 - 200) / 2 =
    // 20.
    SetWindowPos(dialog, nullptr, outer.left + (outer.right - outer.left - width) / 2,
                 outer.top + (outer.bottom - outer.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  OnAfterInit(dialog);
}

void SaveFileDialog::OnOk(HWND dialog) {
  if (FileExists(m_path)) {
    const WideString question = FillResourceText(kReplaceQuestion, {m_path});
    if (MessageBoxW(dialog, question.c_str(), m_caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  }
  EndDialog(dialog, IDOK);
}

void SaveFileDialog::OnSaveAs(HWND dialog) {
  const std::size_t dot = m_path.rfind(u'.');
  const WideString extension = dot == WideString::npos ? WideString() : m_path.substr(dot + 1);
  // Pairs of text and pattern, each ended by a terminator, the list by another.
  WideString filter;
  if (dot != WideString::npos) {
    const WideString pattern = u"*." + extension;
    // The terminators are added as single characters, because a literal u"\0" would count as an
    // empty string. A path ending in "report.pdf" gives "*.pdf" twice, as text and as pattern.
    filter += pattern + u'\0' + pattern + u'\0';
  }
  filter += ResourceText(kAllFilesText) + u'\0' + u"*.*" + u'\0' + u'\0';
  std::array<char16_t, 260> file{};
  // copy adds no terminator; stopping one short of the zeroed array keeps its last zero.
  m_path.copy(file.data(), std::min(m_path.size(), file.size() - 1));
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = file.data();
  request.nMaxFile = static_cast<DWORD>(file.size());
  request.lpstrDefExt = dot == WideString::npos ? nullptr : extension.c_str();
  // The file dialog asks about replacing a file itself, so this path skips the question in OnOk.
  request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&request)) return;
  m_path = file.data();
  EndDialog(dialog, IDOK);
}
