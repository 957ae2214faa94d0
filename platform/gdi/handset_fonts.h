// The faces a handset has whatever is installed, drawn by the upright
// regular and bold files of fonts-dejavu-core, which the project installs,
// and by nothing else, so that a page looks the same on every machine (a
// machine with fonts-dejavu-extra has oblique and light files too; italics
// are drawn slanted from the upright file, as where there is none). Pages
// name "Arial" or "Tahoma" and the browser's own screens use the default
// face: these are found in the package's folder at once, without loading
// the machine's whole font configuration (6 ms, a third of the start-up).
// Any other face, or a machine without the package's files, is left to
// fontconfig.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The file that draws a face, its family, and the weight the file has in
// fontconfig's numbers.
struct HandsetFont {
  std::string path;
  std::string family;
  int weight = 0;
};

// The installed family that draws a handset face (any case, "" for the
// default face), or null for a face that is not one.
const char* HandsetFamily(const std::string& face);

// The file for the handset face at this weight (fontconfig's number): the
// family's file of the nearest weight, the one fontconfig picks among the
// package's files. Empty when the face is not a handset face or the file
// is missing.
std::optional<HandsetFont> FindHandsetFont(const std::string& face, int weight);

}  // namespace platform
