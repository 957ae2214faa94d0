// The colour picker: a pop-up palette of 40 colours, 8 columns by 5 rows,
// shown over an owner window and worked with the navigation keys in a
// nested message loop of the UI thread. Enter, Space or the left soft key
// (or a tap anywhere) accept the selected cell; Back or the right soft key
// cancel. The pop-up (class "ClrPic") is made at the first use and kept,
// hidden, until the program ends. UI thread only.
#pragma once

#include <array>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

namespace colour_picker {

inline constexpr const char16_t* kClassName = u"ClrPic";
constexpr int kColumns = 8;
constexpr int kColourCount = 40;
constexpr int kRows = (kColourCount + kColumns - 1) / kColumns;
constexpr int kOuterInset = 2;
constexpr int kInnerInset = 2;
constexpr int kColourSize = 14;
constexpr int kCellSize = kColourSize + 2 * kOuterInset + 2 * kInnerInset;
constexpr int kWidth = kColumns * kCellSize + 1;
constexpr int kHeight = kRows * kCellSize + 1;

// Red in the low byte, as the colour settings keep them.
extern const std::array<COLORREF, kColourCount> kPalette;

// The palette cell of a colour; 0 for one that is not in the palette.
int IndexOf(COLORREF colour);
// The cell reached from `index` by moving `step` cells, wrapped into 0-39.
int Move(int index, int step);
// Where the pop-up goes in the owner's client area: (x, y) when both are 0
// or more, otherwise centred in a client area of that size and kept inside it.
POINT Placement(int x, int y, SIZE client);

// The pop-up while it exists (it is made by the first PickColour); the
// cell selected during the picking.
HWND Window();
int SelectedIndex();

}  // namespace colour_picker

// Shows the palette over `owner` with `initial` selected (cell 0 when it is
// not in the palette) at (x, y) of the owner's client area, or centred in
// it when x or y is negative, and answers the colour chosen; `initial` when
// the user cancels, when the pop-up cannot be made, or when WM_QUIT ends the
// picking (the message is posted again for the loops outside).
COLORREF PickColour(COLORREF initial, HWND owner, int x, int y);

// The picking of a dialog's colour button: the picker centred over the
// dialog, `colour` replaced by the answer. Always true.
bool PickButtonColour(HWND dialog, COLORREF& colour);
