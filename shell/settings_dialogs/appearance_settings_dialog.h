// "Appearance Settings": the font and size of page text and six colours
// (background, text, links, visited links, the focused link and its
// background). Each colour shows on its button and is chosen with the
// colour picker; the font list holds the families of the page view's
// device (at most 51, in the order the device reports them), the sizes
// 8 to 40 in steps of 2. The settings store changes only on OK.
#pragma once

#include <map>

#include "platform/gdi/gdi_types.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class AppearanceSettingsDialog {
 public:
  static constexpr int kFontId = 13050;
  static constexpr int kFontSizeId = 13051;
  static constexpr int kBackgroundColourId = 13052;
  static constexpr int kFontColourId = 13053;
  static constexpr int kLinkColourId = 13054;
  static constexpr int kVisitedLinkColourId = 13055;
  static constexpr int kFocusedLinkColourId = 13056;
  static constexpr int kFocusedLinkBackgroundId = 13057;
  static constexpr int kMaxFonts = 51;
  static constexpr int kSmallestSize = 8;
  static constexpr int kLargestSize = 40;

  // `fontDevice`: the device context whose font families are listed.
  explicit AppearanceSettingsDialog(HDC fontDevice) : m_fontDevice(fontDevice) {}
  ~AppearanceSettingsDialog();
  AppearanceSettingsDialog(const AppearanceSettingsDialog&) = delete;
  AppearanceSettingsDialog& operator=(const AppearanceSettingsDialog&) = delete;

  // Modal over the owner: 1 (OK, the store holds the fields) or 2 (Cancel).
  INT_PTR Run(HWND owner);

 private:
  template <typename Dialog>
  friend INT_PTR SettingsDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnInitDialog(HWND dialog);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, int code);
  void Load();
  void FillFonts();
  void FillSizes();
  // The field of a colour button, or null for another id.
  COLORREF* ColourField(int id);
  // A fresh brush of the button's colour (the old one deleted), shown at once when asked.
  void PaintButton(int id, bool now);
  void PickButton(int id);
  // The text of the combo box's chosen row into the field; none chosen keeps it.
  void TakeChoice(int comboId, WideString& field);
  void Save();
  void DeleteBrushes();

  HDC m_fontDevice;
  HWND m_dialog = nullptr;
  WideString m_fontName;
  WideString m_fontSizeText;
  COLORREF m_fontColour = 0;
  COLORREF m_backgroundColour = 0;
  COLORREF m_linkColour = 0;
  COLORREF m_visitedLinkColour = 0;
  COLORREF m_focusedLinkColour = 0;
  COLORREF m_focusedLinkBackground = 0;
  std::map<int, HBRUSH> m_buttonBrushes;
};
