/*
 * Runs the dialog for the font, its size and six colours. Loading copies the settings into member
 * fields, the controls change only those fields, and OK alone writes them back to SettingsStore,
 * so Cancel leaves the settings as they were. The colour buttons are painted by answering
 * WM_CTLCOLORBTN with a brush from m_buttonBrushes, a map the dialog owns and has to empty itself.
 * ColourField links a button's id to its field, and kColourSettings links the same id to its
 * setting.
 */
#include "shell/settings_dialogs/appearance_settings_dialog.h"

#include <algorithm>
#include <string>

#include "loading/settings/settings_store.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/settings/settings_persistence.h"
#include "shell/settings_dialogs/colour_picker.h"
#include "shell/settings_dialogs/settings_dialog_frame.h"

namespace {

struct ColourSetting {
  int id;
  const SettingKey& key;
};

// The colour buttons with their settings.
const ColourSetting kColourSettings[] = {
    {AppearanceSettingsDialog::kBackgroundColourId, kSettingBackgroundColor},
    {AppearanceSettingsDialog::kFontColourId, kSettingFontColor},
    {AppearanceSettingsDialog::kLinkColourId, kSettingLinkColor},
    {AppearanceSettingsDialog::kVisitedLinkColourId, kSettingVisitedLinkColor},
    {AppearanceSettingsDialog::kFocusedLinkColourId, kSettingLinkFocusColor},
    {AppearanceSettingsDialog::kFocusedLinkBackgroundId, kSettingLinkFocusBackgroundColor},
};

struct FontFilling {
  HWND list;
  int added;
};

// Called for each font found; a result of 0 ends the enumeration, so the list stops once kMaxFonts
// names are in it.
int AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  auto& filling = *reinterpret_cast<FontFilling*>(lParam);
  SendMessageW(filling.list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
  return ++filling.added < AppearanceSettingsDialog::kMaxFonts ? 1 : 0;
}

// The search starts at the top of the list and wants the whole text. When nothing matches, the row
// is CB_ERR (-1), which CB_SETCURSEL takes as "no selection".
void SelectExact(HWND combo, const WideString& text) {
  const LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// The leading decimal digits of the text; 0 without any.
int LeadingNumber(const WideString& text) {
  long long value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Capped at every digit, so a long row of digits cannot overflow: "12pt" gives 12, and twenty
    // nines give 0x7FFFFFFF.
    value = std::min<long long>(value * 10 + (c - u'0'), 0x7FFFFFFF);
  }
  return static_cast<int>(value);
}

}  // namespace

AppearanceSettingsDialog::~AppearanceSettingsDialog() { DeleteBrushes(); }

INT_PTR AppearanceSettingsDialog::Run(HWND owner) {
  const INT_PTR result = RunSettingsDialog(SettingsDialogKind::Appearance, owner, *this);
  // The window is gone by now; Save checks this pointer before it asks the combo boxes.
  m_dialog = nullptr;
  DeleteBrushes();
  return result;
}

INT_PTR AppearanceSettingsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    // The brush stays this object's property and must live as long as the button may be painted.
    // Other buttons get FALSE and so their usual look.
    case WM_CTLCOLORBTN: {
      const auto found = m_buttonBrushes.find(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      return found == m_buttonBrushes.end() ? FALSE : reinterpret_cast<INT_PTR>(found->second);
    }
    case WM_DESTROY:
      DeleteBrushes();
      return FALSE;
    default:
      // The Back key's notification (WM_HOTKEY) is left unanswered: it
      // neither closes the dialog nor navigates.
      return FALSE;
  }
}

bool AppearanceSettingsDialog::OnInitDialog(HWND dialog) {
  // Set first, because Load finds its controls through it.
  m_dialog = dialog;
  if (!InitSettingsDialog(dialog)) return false;
  Load();
  return true;
}

// The field behind a colour button, or null when the id is no such button; OnCommand uses the null
// to sort out other controls.
COLORREF* AppearanceSettingsDialog::ColourField(int id) {
  switch (id) {
    case kFontColourId: return &m_fontColour;
    case kBackgroundColourId: return &m_backgroundColour;
    case kLinkColourId: return &m_linkColour;
    case kVisitedLinkColourId: return &m_visitedLinkColour;
    case kFocusedLinkColourId: return &m_focusedLinkColour;
    case kFocusedLinkBackgroundId: return &m_focusedLinkBackground;
    default: return nullptr;
  }
}

void AppearanceSettingsDialog::Load() {
  const SettingsStore& settings = SettingsStore::Instance();
  m_fontName = WideSetting(kSettingFont);
  const std::string size = std::to_string(settings.GetInt(kSettingFontSize));
  m_fontSizeText.assign(size.begin(), size.end());
  // Used without a null check: every id in kColourSettings needs its case in ColourField, so a new
  // colour has to be added in both.
  for (const ColourSetting& colour : kColourSettings) {
    *ColourField(colour.id) = static_cast<COLORREF>(settings.GetInt(colour.key));
  }
  // The fields are filled before this point because FillFonts compares with m_fontName and
  // PaintButton reads the colours. The selections come last, when the lists hold their rows.
  FillFonts();
  FillSizes();
  for (const ColourSetting& colour : kColourSettings) PaintButton(colour.id, false);
  SelectExact(GetDlgItem(m_dialog, kFontId), m_fontName);
  SelectExact(GetDlgItem(m_dialog, kFontSizeId), m_fontSizeText);
}

void AppearanceSettingsDialog::FillFonts() {
  HWND list = GetDlgItem(m_dialog, kFontId);
  FontFilling filling{list, 0};
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(m_fontDevice, &all, AddFamily, reinterpret_cast<LPARAM>(&filling), 0);
  // The stored face (the default "Arial" among them) is what the pages ask
  // for, whichever family draws it here: the box shows it rather than
  // nothing, and OK keeps it.
  const LRESULT found = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(m_fontName.c_str()));
  if (!m_fontName.empty() && found == CB_ERR) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_fontName.c_str()));
  }
}

// Offers every second size. A stored size that is not among them leaves the box without a
// selection; TakeChoice then leaves m_fontSizeText alone, so OK keeps that size.
void AppearanceSettingsDialog::FillSizes() {
  HWND list = GetDlgItem(m_dialog, kFontSizeId);
  for (int size = kSmallestSize; size <= kLargestSize; size += 2) {
    const std::string text = std::to_string(size);
    const WideString wide(text.begin(), text.end());
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

void AppearanceSettingsDialog::PaintButton(int id, bool now) {
  const COLORREF* colour = ColourField(id);
  if (colour == nullptr) return;
  // Adds an empty entry at the first painting; later the old brush is deleted before a new one
  // takes its place, so none is lost.
  HBRUSH& brush = m_buttonBrushes[id];
  if (brush != nullptr) DeleteObject(brush);
  brush = CreateSolidBrush(*colour);
  HWND button = GetDlgItem(m_dialog, id);
  InvalidateRect(button, nullptr, TRUE);
  // With `now` the button is redrawn at once instead of when its paint message comes up.
  if (now) UpdateWindow(button);
}

void AppearanceSettingsDialog::PickButton(int id) {
  COLORREF* colour = ColourField(id);
  if (colour == nullptr) return;
  PickButtonColour(m_dialog, *colour);
  PaintButton(id, true);
}

void AppearanceSettingsDialog::TakeChoice(int comboId, WideString& field) {
  HWND combo = GetDlgItem(m_dialog, comboId);
  const LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // Without a selection the field keeps the value it had.
  if (row < 0) return;
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length < 0) return;
  // CB_GETLBTEXT writes a terminator after the text, so the buffer has one character more, cut off
  // again below.
  WideString text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  field = text;
}

bool AppearanceSettingsDialog::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:
      Save();
      EndDialog(m_dialog, IDOK);
      return true;
    case IDCANCEL:
      EndDialog(m_dialog, IDCANCEL);
      return true;
    case kFontId:
      // Only a completed choice is taken; moving through the open list changes nothing.
      if (code != CBN_SELENDOK) return false;
      TakeChoice(kFontId, m_fontName);
      return true;
    case kFontSizeId:
      if (code != CBN_SELENDOK) return false;
      TakeChoice(kFontSizeId, m_fontSizeText);
      return true;
    default:
      if (ColourField(id) == nullptr || code != BN_CLICKED) return false;
      PickButton(id);
      return true;
  }
}

void AppearanceSettingsDialog::Save() {
  // The boxes are read once more, so the row shown at OK is the one saved. Without a window the
  // fields are stored as they stand.
  if (m_dialog != nullptr) {
    TakeChoice(kFontId, m_fontName);
    TakeChoice(kFontSizeId, m_fontSizeText);
  }
  SettingsStore& settings = SettingsStore::Instance();
  SetWideSetting(kSettingFont, m_fontName);
  settings.SetInt(kSettingFontSize, LeadingNumber(m_fontSizeText));
  for (const ColourSetting& colour : kColourSettings) {
    settings.SetInt(colour.key, static_cast<std::int32_t>(*ColourField(colour.id)));
  }
}

// Emptying the map makes a second call harmless, which matters because WM_DESTROY, Run and the
// destructor each come here.
void AppearanceSettingsDialog::DeleteBrushes() {
  for (auto& [id, brush] : m_buttonBrushes) {
    if (brush != nullptr) DeleteObject(brush);
  }
  m_buttonBrushes.clear();
}
