// The program's fonts, shared by description: every styled node owns a
// font object, and objects with byte-for-byte equal descriptions share one
// system font, counted.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/gdi/gdi.h"
#include "render/font_metrics.h"

class FontCache {
 public:
  static FontCache& Instance();

  // The font of the description with its count raised, or null when the
  // cache has none.
  HFONT Find(const LOGFONTW& description);
  // Creates the font and enters it with count 1 (null when it cannot be made).
  HFONT Add(const LOGFONTW& description);
  // Lowers the count; the font is deleted when it reaches 0.
  void Release(const LOGFONTW& description);
  // The character widths of a font the cache holds, shared by every
  // holder of the description and gone with the font; null when absent.
  FontMetrics* Metrics(const LOGFONTW& description);
  // The count of the description (0 when absent).
  int Count(const LOGFONTW& description) const;
  // Whether the device has a face of the description's name under its
  // character set. The device is asked once per name and set: the
  // installed fonts stay as they are while the program runs, and asking
  // costs a walk over all of them.
  bool HasFace(HDC dc, const LOGFONTW& description);

 private:
  using Key = std::array<std::uint8_t, sizeof(LOGFONTW)>;
  struct Entry {
    int count = 0;
    HFONT font = nullptr;
    std::unique_ptr<FontMetrics> metrics;
  };
  static Key KeyOf(const LOGFONTW& description);
  static constexpr std::size_t kMaxFaces = 256;

  std::map<Key, Entry> m_entries;
  std::map<std::pair<std::u16string, BYTE>, bool> m_faces;
};
