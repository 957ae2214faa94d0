// "Favorites": the favourites in a report list (name, address, rate). The
// left soft key opens the selected one ("Go"; "Close" when the list is
// empty); the right key's menu adds a favourite (offering the current
// page's address), modifies or deletes the selected one, or closes. A tap
// on a column header sorts by it, a second tap the other way round; the
// order is kept in "gui/favorites_sort" of "Settings" when the dialog ends.
// Every change to a favourite is written to the registry at once; one that
// does not reach it stays in the list for this run, and a message says so.
#pragma once

#include <functional>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/favourites/favorite_list.h"
#include "shell/settings/settings_persistence.h"

class RegistryStore;

class FavoritesDialog {
 public:
  static constexpr UINT kTemplateId = 10113;
  static constexpr UINT kSoftKeyBar = 10011;
  static constexpr int kListId = 13063;
  static constexpr int kCommandGo = 1;
  static constexpr int kCommandClose = 2;
  static constexpr int kCommandNew = 14016;
  static constexpr int kCommandModify = 14017;
  static constexpr int kCommandDelete = 14018;
  static constexpr const char16_t* kSortSubkey = kSettingsSubkey;
  static constexpr const char16_t* kSortValue = kFavoritesSortSetting.name;

  FavoritesDialog(FavoriteList& list, RegistryStore& registry) : m_list(list), m_registry(registry) {}
  FavoritesDialog(const FavoritesDialog&) = delete;
  FavoritesDialog& operator=(const FavoritesDialog&) = delete;

  // Modal over the owner: 1 with the chosen favourite's address in
  // Result() (empty when none was selected), or 2 when closed.
  INT_PTR Run(HWND owner, WideStringView currentUrl);
  const WideString& Result() const { return m_result; }

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND dialog);
  bool OnCommand(int command);
  void OnGo();
  void OnNew();
  void OnModify();
  void OnDelete();
  void OnColumnClick(int column);
  // Makes a change of the list as one step of the registry: whether it
  // reached the registry's file.
  bool Saved(const std::function<void()>& change);
  // The left key after a change, and the message when it was not saved.
  void AfterChange(bool saved);
  void End(INT_PTR result);
  // Sorts the list by the mode, fills the view and selects the favourite of that name.
  void Refill(WideStringView selectName);
  void Select(int row);
  int Selected() const;
  void UpdateLeftKey();

  FavoriteList& m_list;
  RegistryStore& m_registry;
  FavoriteSortMode m_mode = kSortStored;
  WideString m_currentUrl;
  WideString m_result;
  HWND m_dialog = nullptr;
  HWND m_view = nullptr;
  HWND m_bar = nullptr;
};
