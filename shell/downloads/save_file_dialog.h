// "Save File": asks whether to save to a proposed path, centred over its
// owner, with OK, "Save As..." (the save-file dialog, starting from the
// path) and Cancel. OK on a file that exists asks before replacing it.
// Derived dialogs add to it through two hooks.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class SaveFileDialog {
 public:
  static constexpr UINT kTemplateId = 10119;
  static constexpr int kTextId = 13081;
  static constexpr int kSaveAsId = 13082;
  static constexpr int kRingtoneId = 13073;

  SaveFileDialog() = default;
  virtual ~SaveFileDialog() = default;
  SaveFileDialog(const SaveFileDialog&) = delete;
  SaveFileDialog& operator=(const SaveFileDialog&) = delete;

  void SetCaption(WideStringView caption) { m_caption = caption; }
  void SetText(WideStringView text) { m_text = text; }
  void SetPath(WideStringView path) { m_path = path; }
  const WideString& Path() const { return m_path; }

  // Modal over the active window: 1 (save to Path()) or 2 (cancel).
  INT_PTR Run();

 protected:
  // After the caption, the text and the position are set.
  virtual void OnAfterInit(HWND dialog);
  // While the dialog's controls still exist.
  virtual void OnDestroyDialog(HWND dialog);

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND dialog);
  void OnOk(HWND dialog);
  void OnSaveAs(HWND dialog);

  WideString m_caption;
  WideString m_text;
  WideString m_path;
};
