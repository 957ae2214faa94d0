// "Add To Favorites" and "Modify Favorites": the name, the address and the
// rate of one favourite, with a spinner for the rate (Up raises it, Down
// lowers it, within 0 to 10). OK takes the fields trimmed of white space
// and keeps the dialog open while the name or the address is empty, a
// field holds a line break, or the rate is no number from 0 to 10 (with a
// beep); a name that another favourite carries (letter case aside) is
// taken only when the user agrees to replace that one.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/favourites/favorite_list.h"

class FavoriteEditDialog {
 public:
  static constexpr UINT kTemplateId = 10114;
  static constexpr UINT kSoftKeyBar = 10012;
  static constexpr int kNameId = 13064;
  static constexpr int kAddressId = 13065;
  static constexpr int kRateId = 13066;
  static constexpr int kSpinId = 13067;

  enum class Mode { Add, Modify };

  // Edits `favorite` in place; `list` answers whether a name is taken.
  FavoriteEditDialog(Mode mode, Favorite& favorite, const FavoriteList& list)
      : m_mode(mode), m_favorite(favorite), m_list(list), m_originalName(favorite.name) {}
  FavoriteEditDialog(const FavoriteEditDialog&) = delete;
  FavoriteEditDialog& operator=(const FavoriteEditDialog&) = delete;

  // Modal over the owner: 1 (OK, the favourite holds the fields) or 2.
  INT_PTR Run(HWND owner);

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  // Answers whether the spinner's step is refused.
  bool OnSpin(int delta);
  void OnOk();
  // The rate field as a number from 0 to 10; false (with a beep and the
  // focus on the field) when it holds anything else.
  bool ReadRate(unsigned& rate);
  void Refuse(int controlId);

  Mode m_mode;
  Favorite& m_favorite;
  const FavoriteList& m_list;
  WideString m_originalName;
  HWND m_dialog = nullptr;
};
