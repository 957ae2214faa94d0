// The notice that a newer version exists: a small pop-up "balloon" with the
// text on the left, a "Load" picture at its top-right corner and a close
// ("X") picture at its bottom-right corner, anchored by its bottom-right
// corner. It stays for a second, then until a click, a key or 20 seconds
// more. Which box was clicked is recorded; nothing acts on it.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

enum BalloonResult : std::uint8_t {
  kBalloonLoadClicked = 1,
  kBalloonCloseClicked = 2,
  kBalloonOtherInput = 4,  // a click elsewhere, the right button or a key
  kBalloonNotShown = 8,
};

inline constexpr UINT kUpdateLoadBitmap = 21115;
inline constexpr UINT kUpdateCloseBitmap = 21116;

// The pixel layout of the client area, for the text and the two pictures
// of these sizes.
struct BalloonLayout {
  SIZE client{};
  RECT text{};
  RECT loadBox{};
  RECT closeBox{};
};
// False when the text measures no height.
bool LayOutBalloon(HDC dc, WideStringView text, SIZE loadSize, SIZE closeSize, BalloonLayout& layout);

// Shows text `textId` at `anchor` (screen coordinates) until it ends; the
// result bits, or kBalloonNotShown.
std::uint8_t ShowBalloon(HINSTANCE instance, UINT textId, UINT closeBitmapId, UINT loadBitmapId, HWND owner,
                         POINT anchor);
// The balloon with "A new version is available!" at the bottom-right corner
// of the view window's client area.
void ShowUpdateAvailable(HINSTANCE instance, HWND view);

// The two waits in milliseconds (1000 and 20000); tests shorten them.
void SetBalloonWaits(UINT firstMs, UINT secondMs);
