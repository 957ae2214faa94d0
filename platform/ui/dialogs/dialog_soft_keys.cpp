// The soft keys of a modal dialog that made no soft-key bar of its own: the
// left key presses its default button and the right key its Cancel button,
// each labelled as its button is. Without them the screen would go on
// showing the bar of the window below, whose labels name other commands.
#include <algorithm>
#include <string>

#include "platform/ui/dialogs/dialog_state.h"
#include "platform/ui/shellbar/menu_bar.h"

namespace platform {
namespace {

// A button's text without its mnemonic marks ("&&" stands for '&').
std::u16string Label(HWND button) {
  std::u16string text(std::size_t(std::max(GetWindowTextLengthW(button), 0)) + 1, u'\0');
  text.resize(std::size_t(std::max(GetWindowTextW(button, text.data(), int(text.size())), 0)));
  std::u16string label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && ++i == text.size()) break;
    label += text[i];
  }
  return label;
}

// The key of the dialog's button `id`; a hidden key when it has none.
SoftKey KeyOf(HWND dialog, int id) {
  HWND button = id != 0 ? GetDlgItem(dialog, id) : nullptr;
  return button ? SoftKey{id, Label(button)} : SoftKey{};
}

}  // namespace

void GiveDialogSoftKeys(HWND dialog) {
  if (SHFindMenuBar(dialog)) return;
  const auto answer = std::uintptr_t(SendMessageW(dialog, DM_GETDEFID, 0, 0));
  const int defaultId = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
  CreateLabelledBar(dialog, {KeyOf(dialog, defaultId), KeyOf(dialog, IDCANCEL)});
}

}  // namespace platform
