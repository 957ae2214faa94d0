// Bit-block transfers between device contexts, stretching, and icons.
#include <algorithm>
#include <cstring>

#include "platform/gdi/raster.h"

using namespace platform;

namespace {

// The source colour as the destination sees it: a monochrome source takes
// the destination's text colour for 0 bits and its background colour for 1
// bits; a colour source drawn into a monochrome destination becomes white
// where it equals the source's background colour.
Pixel ConvertSource(const DeviceContext& dest, const DeviceContext& src, Pixel s) {
  const Bitmap& from = *src.Surface();
  const Bitmap& to = *dest.Surface();
  // The test is by colour, not by bit: s has to equal entry 0 of the source's colour table to
  // become the text colour, and any other value becomes the background colour. Both come from the
  // destination DC.
  if (from.BitsPerPixel() == 1 && to.BitsPerPixel() != 1)
    return s == from.IndexColor(0) ? dest.state.textColor : dest.state.bkColor;
  // Here the background colour is the source DC's, so the caller sets it there to choose which
  // colour turns white. With 0xFF00FF as background, 0xFF00FF pixels become 0xFFFFFF and the rest
  // 0, which is how a mask is made from a picture.
  if (from.BitsPerPixel() != 1 && to.BitsPerPixel() == 1) return s == src.state.bkColor ? 0xFFFFFF : 0;
  return s;
}

// Copies with scaling (nearest pixel); widths may be negative to mirror.
BOOL Transfer(HDC destHandle, int x, int y, int width, int height, HDC srcHandle, int sx, int sy, int sw,
              int sh, DWORD rop) {
  auto dest = LookupDC(destHandle);
  if (!dest || !dest->Surface()) return FALSE;
  // A raster operation that reads no source may come with a null source handle, so the source DC
  // is looked up and checked only when it is needed.
  const bool usesSource = RopUsesSource(rop);
  std::shared_ptr<DeviceContext> src;
  if (usesSource) {
    src = LookupDC(srcHandle);
    if (!src || !src->Surface()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Besides being a quick exit, this keeps the divisions by width and height below from dividing
  // by zero.
  if (width == 0 || height == 0) return TRUE;
  // Mirroring depends on the signs differing, so two negative widths cancel out. It must be worked
  // out before the blocks below make the sizes positive.
  bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
  if (width < 0) {
    // The origin moves to the left edge: x = 10 with width = -4 becomes x = 6 with width = 4.
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  if (sw < 0) {
    sx += sw;
    sw = -sw;
  }
  if (sh < 0) {
    sy += sh;
    sh = -sh;
  }
  if (usesSource && (sw == 0 || sh == 0)) return TRUE;

  Bitmap& to = *dest->Surface();
  // Viewport and window origins only shift coordinates, so the size carries over to the device
  // unchanged.
  RECT target{dest->DeviceX(x), dest->DeviceY(y), dest->DeviceX(x) + width, dest->DeviceY(y) + height};
  RECT clip = dest->ClipBox();
  RECT r;
  // The loops run over the clipped r, but offsets are measured from target, so clipping cuts the
  // picture without shifting or rescaling it.
  if (!IntersectRect(&r, &target, &clip)) return TRUE;

  const Bitmap* from = usesSource ? src->Surface() : nullptr;
  const int srcLeft = usesSource ? src->DeviceX(sx) : 0, srcTop = usesSource ? src->DeviceY(sy) : 0;
  // The source is read anywhere inside its bitmap (a window: its visible part).
  RECT srcBounds{0, 0, 0, 0};
  if (usesSource) srcBounds = src->memory ? RECT{0, 0, from->Width(), from->Height()} : src->baseClip;
  const Brush& brush = *dest->state.brush;
  // Surfaces are compared, not DC handles, so two DCs over the same surface also count as an
  // overlapping copy.
  const bool same = usesSource && from == &to;
  // A copy within one surface reads from a snapshot, so overlapping moves work.
  std::shared_ptr<Bitmap> snapshot;
  if (same) {
    // Size, depth and row order are all repeated so that the snapshot has the same byte layout as
    // the surface; the single memcpy depends on that.
    snapshot = Bitmap::Create(to.Width(), to.Height(), to.BitsPerPixel(), to.TopDown());
    if (!snapshot) return FALSE;
    std::memcpy(snapshot->Bits(), to.Bits(), to.ByteCount());
    snapshot->ColorTable() = to.ColorTable();
    from = snapshot.get();
  }
  // A plain row copy is right only when no pixel needs work of its own: no scaling, mirroring,
  // colour conversion or excluded rectangles. Between two 32-bit surfaces ConvertSource returns
  // its input, so skipping it changes nothing.
  const bool fast = rop == SRCCOPY && sw == width && sh == height && !mirrorX && !mirrorY &&
                    from && from->BitsPerPixel() == 32 && to.BitsPerPixel() == 32 && !dest->HasExcludes();
  for (int dy = r.top; dy < r.bottom; ++dy) {
    int row = dy - target.top;
    if (mirrorY) row = height - 1 - row;
    // The product is taken in 64 bits so that large sizes cannot overflow, and the division rounds
    // down. Stretching 2 source rows to 4 reads rows 0, 0, 1, 1; shrinking 4 to 2 reads rows 0 and
    // 2.
    const int srcY = srcTop + int((std::int64_t(row) * sh) / height);
    const bool srcRowInside = usesSource && srcY >= srcBounds.top && srcY < srcBounds.bottom;
    if (fast) {
      if (!srcRowInside) continue;
      // The columns whose source pixel lies inside the source, in one copy.
      const int shift = srcLeft - target.left;
      // Adding shift to a destination column gives its source column. With target.left = 10 and
      // srcLeft = 3, shift is -7, so source columns 0 to 19 limit the copy to destination columns
      // 7 to 26.
      const int first = std::max<int>(r.left, srcBounds.left - shift);
      const int end = std::min<int>(r.right, srcBounds.right - shift);
      if (first < end) {
        // memcpy needs separate memory, which holds because a copy within one surface reads from
        // the snapshot.
        std::memcpy(to.Row32(dy) + first, from->Row32(srcY) + first + shift,
                    static_cast<std::size_t>(end - first) * sizeof(std::uint32_t));
      }
      continue;
    }
    for (int dx = r.left; dx < r.right; ++dx) {
      if (dest->HasExcludes() && !dest->Visible(dx, dy)) continue;
      Pixel s = 0;
      if (usesSource) {
        int column = dx - target.left;
        if (mirrorX) column = width - 1 - column;
        const int srcX = srcLeft + int((std::int64_t(column) * sw) / width);
        // Pixels outside the source are left alone, as the device does.
        if (!srcRowInside || srcX < srcBounds.left || srcX >= srcBounds.right) continue;
        s = ConvertSource(*dest, *src, from->Get(srcX, srcY));
      }
      // Pattern and destination are fetched only when the operation reads them; otherwise 0 stands
      // in and has no effect on the result.
      Pixel p = RopUsesPattern(rop) ? BrushPixel(*dest, brush, dx, dy) : 0;
      Pixel d = RopUsesDestination(rop) ? to.Get(dx, dy) : 0;
      to.Set(dx, dy, rop == SRCCOPY ? s : ApplyRop3(rop, p, s, d));
    }
  }
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  // The same extents go in for source and destination, so this path never scales or mirrors.
  return Transfer(dc, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  return Transfer(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

namespace {

// A deep copy, colour table included, that shares no pixels with the original. It answers null if
// the handle finds no bitmap or the copy cannot be created.
std::shared_ptr<Bitmap> CopyOf(HBITMAP handle) {
  auto bitmap = LookupGdi<Bitmap>(handle);
  if (!bitmap) return nullptr;
  auto copy = Bitmap::Create(bitmap->Width(), bitmap->Height(), bitmap->BitsPerPixel(), bitmap->TopDown());
  if (!copy) return nullptr;
  std::memcpy(copy->Bits(), bitmap->Bits(), bitmap->ByteCount());
  copy->ColorTable() = bitmap->ColorTable();
  return copy;
}

}  // namespace

HICON CreateIconIndirect(ICONINFO* info) {
  if (!info || !info->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_shared<Icon>();
  icon->mask = CopyOf(info->hbmMask);
  icon->color = info->hbmColor ? CopyOf(info->hbmColor) : nullptr;
  // A colour bitmap that was given but could not be copied fails the call. Carrying on without it
  // would make DrawIconEx read the mask as two stacked halves.
  if (!icon->mask || (info->hbmColor && !icon->color)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HICON>(RegisterHandle(icon));
}

BOOL DestroyIcon(HICON icon) {
  auto object = LookupHandleAs<Icon>(reinterpret_cast<HANDLE>(icon));
  if (!object) return FALSE;
  // A shared icon reports success but keeps its handle, so other users of it are not affected.
  if (object->shared) return TRUE;
  return ReleaseHandle(reinterpret_cast<HANDLE>(icon)) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC handle, int x, int y, HICON iconHandle, int width, int height, UINT /*step*/,
                HBRUSH flickerFree, UINT flags) {
  auto dc = LookupDC(handle);
  auto icon = LookupHandleAs<Icon>(reinterpret_cast<HANDLE>(iconHandle));
  if (!dc || !icon || !dc->Surface()) return FALSE;
  const Bitmap& mask = *icon->mask;
  // Without a colour bitmap the mask holds both halves, the AND mask on top.
  const int iconHeight = icon->color ? icon->color->Height() : mask.Height() / 2;
  const int iconWidth = mask.Width();
  // Zero means the icon's own size, not an empty drawing.
  if (width == 0) width = iconWidth;
  if (height == 0) height = iconHeight;
  if (flags == 0) flags = DI_NORMAL;
  if (flickerFree) {
    RECT all{x, y, x + width, y + height};
    // FillRect gets logical coordinates because it applies the DC's origins itself; the device
    // rectangle below would be shifted twice.
    FillRect(handle, &all, flickerFree);
  }
  Bitmap& to = *dc->Surface();
  RECT target{dc->DeviceX(x), dc->DeviceY(y), dc->DeviceX(x) + width, dc->DeviceY(y) + height};
  RECT clip = dc->ClipBox(), r;
  if (!IntersectRect(&r, &target, &clip) || iconWidth <= 0 || iconHeight <= 0) return TRUE;
  for (int dy = r.top; dy < r.bottom; ++dy) {
    const int sy = int(std::int64_t(dy - target.top) * iconHeight / height);
    for (int dx = r.left; dx < r.right; ++dx) {
      if (dc->HasExcludes() && !dc->Visible(dx, dy)) continue;
      const int sx = int(std::int64_t(dx - target.left) * iconWidth / width);
      Pixel d = to.Get(dx, dy);
      // The mask is ANDed first and the image XORed after. A white mask pixel with a black image
      // pixel leaves the destination as it was; a black mask pixel clears it, so the image colour
      // lands unchanged.
      if (flags & DI_MASK) d &= mask.Get(sx, sy);
      if (flags & DI_IMAGE) {
        // For a mask 64 rows high, iconHeight is 32, so icon row 5 takes its AND bits from mask
        // row 5 and its XOR bits from row 37.
        Pixel c = icon->color ? icon->color->Get(sx, sy) : mask.Get(sx, sy + iconHeight);
        d ^= c;
      }
      to.Set(dx, dy, d & 0xFFFFFF);
    }
  }
  return TRUE;
}
