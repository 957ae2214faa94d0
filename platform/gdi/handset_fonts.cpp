#include "platform/gdi/handset_fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

struct HandsetFace {
  const char* face;
  const char* family;
};
// Without this fontconfig hands "Arial", the default face of pages, to
// whichever metric look-alike the machine has (Nimbus Sans where
// fonts-urw-base35 is), so one page would look different from one machine
// to the next.
constexpr HandsetFace kHandsetFaces[] = {
    {"", "DejaVu Sans"},
    {"arial", "DejaVu Sans"},
    {"courier new", "DejaVu Sans Mono"},
    {"monospace", "DejaVu Sans Mono"},
    {"sans-serif", "DejaVu Sans"},
    {"serif", "DejaVu Serif"},
    {"tahoma", "DejaVu Sans"},
    {"times new roman", "DejaVu Serif"},
};

// Where Debian's fonts-dejavu-core puts its files.
constexpr const char* kFolder = "/usr/share/fonts/truetype/dejavu/";

struct FontFile {
  const char* family;
  int weight;
  const char* file;
};
// The package's files, with the weight fontconfig reads from each. All are
// upright: an italic is drawn slanted from the upright file, as it is on a
// machine that has only this package.
constexpr FontFile kFiles[] = {
    {"DejaVu Sans", FC_WEIGHT_REGULAR, "DejaVuSans.ttf"},
    {"DejaVu Sans", FC_WEIGHT_BOLD, "DejaVuSans-Bold.ttf"},
    {"DejaVu Sans Mono", FC_WEIGHT_REGULAR, "DejaVuSansMono.ttf"},
    {"DejaVu Sans Mono", FC_WEIGHT_BOLD, "DejaVuSansMono-Bold.ttf"},
    {"DejaVu Serif", FC_WEIGHT_REGULAR, "DejaVuSerif.ttf"},
    {"DejaVu Serif", FC_WEIGHT_BOLD, "DejaVuSerif-Bold.ttf"},
};

}  // namespace

const char* HandsetFamily(const std::string& face) {
  for (const HandsetFace& row : kHandsetFaces) {
    if (strcasecmp(face.c_str(), row.face) == 0) return row.family;
  }
  return nullptr;
}

std::optional<HandsetFont> FindHandsetFont(const std::string& face, int weight) {
  const char* family = HandsetFamily(face);
  if (family == nullptr) return std::nullopt;
  const FontFile* best = nullptr;
  for (const FontFile& file : kFiles) {
    if (std::string_view(file.family) != family) continue;
    if (best == nullptr || std::abs(file.weight - weight) < std::abs(best->weight - weight)) best = &file;
  }
  if (best == nullptr) return std::nullopt;
  HandsetFont font{std::string(kFolder) + best->file, best->family, best->weight};
  if (access(font.path.c_str(), R_OK) != 0) return std::nullopt;
  return font;
}

}  // namespace platform
