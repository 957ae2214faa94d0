// The find bar along the bottom of the main frame: "Find:" with the text
// to look for, "Find" on the left soft key and an "Options" menu on the
// right one (search up, match case, match whole word, close). The bar keeps
// the text and the three options, all off when it is made; the main frame
// runs the search (commands 14036 "Find" and 14037 "Close" are handed to it).
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class FindBar {
 public:
  static constexpr UINT kTemplateId = 10120;
  static constexpr UINT kSoftKeyBar = 10017;
  static constexpr int kEditId = 13083;
  static constexpr int kLabelId = 13085;
  static constexpr int kSearchUp = 14032;
  static constexpr int kMatchCase = 14033;
  static constexpr int kMatchWholeWord = 14034;
  static constexpr int kFindNext = 14036;
  static constexpr int kClose = 14037;

  FindBar() = default;
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // The bar's window, a child of `parent`, hidden; null when it cannot be made.
  HWND Create(HWND parent);
  HWND Window() const { return m_window; }

  WideString GetText() const;
  bool SearchUp() const { return m_searchUp; }
  bool MatchCase() const { return m_matchCase; }
  bool MatchWholeWord() const { return m_matchWholeWord; }
  // The Options menu of the right soft key, whose items carry the options' check marks.
  HMENU OptionsMenu() const { return m_options; }

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND dialog);
  void OnSize(int width);
  void Toggle(int command, bool& option);

  HWND m_window = nullptr;
  HWND m_bar = nullptr;
  HMENU m_options = nullptr;
  bool m_searchUp = false;
  bool m_matchCase = false;
  bool m_matchWholeWord = false;
};
