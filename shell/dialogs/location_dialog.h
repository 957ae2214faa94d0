// "Enter Location": the address field with, below it, the addresses typed
// before that begin with what is in the field (newest first). The object
// lives as long as the main frame and keeps, between its runs, the typed
// addresses (at most 100, oldest first) and the current address. The
// typed addresses are kept in the registry subkey "History", one string
// value per address named by its index from 0 (the oldest); another
// browser on the device may save there too, so a save adds what was typed
// here to the list as the registry holds it then.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class RegistryStore;

class LocationDialog {
 public:
  static constexpr UINT kTemplateId = 10111;
  static constexpr UINT kSoftKeyBar = 10012;
  static constexpr int kLabelId = 13060;
  static constexpr int kEditId = 13061;
  static constexpr int kListId = 13080;
  static constexpr std::size_t kMaxTypedAddresses = 100;
  // Characters of an address, the terminator not counted; what the field
  // takes is what the registry list reads back.
  static constexpr DWORD kMaxAddressLength = 4095;
  static constexpr const char16_t* kHistorySubkey = u"History";

  LocationDialog() = default;
  LocationDialog(const LocationDialog&) = delete;
  LocationDialog& operator=(const LocationDialog&) = delete;

  // Modal over the owner: 1 (OK) or 2 (Cancel).
  INT_PTR Run(HWND owner);
  // The current address trimmed of white space at both ends; "http://" in
  // front when it has no ":" in its first six characters; empty when
  // nothing remains.
  WideString GetUrl() const;
  void SetCurrentAddress(WideStringView text, bool add);
  // Moves an address already in the list (as it is, or with "http://" in
  // front of it) to the newest place, or appends it, dropping the oldest
  // past 100.
  void AddTypedAddress(WideStringView text);

  // Forgets every typed address; the next save empties the registry's list.
  void ClearTypedAddresses();

  void LoadTypedAddresses(RegistryStore& registry);
  // Applies what was confirmed since the load (after a clear, if there was
  // one) to the registry's list as it is now and writes that list, which
  // is then this list too. Nothing is written when nothing was confirmed.
  // False when the list did not reach the registry's file (the error output
  // says so): what was confirmed then stays to be saved.
  bool SaveTypedAddresses(RegistryStore& registry);

  const std::vector<WideString>& TypedAddresses() const { return m_typed; }
  const WideString& CurrentAddress() const { return m_current; }

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND dialog);
  void Layout(HWND dialog);
  void FillList(WideStringView prefix);
  void OnEditChanged();
  void OnOk(HWND dialog);

  std::vector<WideString> m_typed;
  // Since the load or the last save: what was confirmed, in the same order
  // (each once, at most 100), and whether the list was cleared first.
  std::vector<WideString> m_confirmed;
  bool m_cleared = false;
  WideString m_current;
  HWND m_edit = nullptr;
  HWND m_list = nullptr;
};
