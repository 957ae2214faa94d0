// Handset faces: found in fonts-dejavu-core's folder, as the same files
// fontconfig picks among the package's (the only fonts the tests' own
// configuration knows), and without loading any configuration.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/handset_fonts.h"

namespace {

struct Asked {
  platform::HandsetFont font;
  int slant = -1;
};

// What fontconfig picks for a handset face: the installed family first,
// the face's own name behind it.
Asked AskFontconfig(const std::string& face, int weight, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(platform::HandsetFamily(face)));
  if (!face.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  Asked asked;
  platform::HandsetFont& font = asked.font;
  if (match == nullptr) return asked;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetString(match, FC_FAMILY, 0, &family);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &font.weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &asked.slant);
  if (file != nullptr) font.path = reinterpret_cast<const char*>(file);
  if (family != nullptr) font.family = reinterpret_cast<const char*>(family);
  FcPatternDestroy(match);
  return asked;
}

// Italics included: fontconfig too picks the upright file, which is then
// drawn slanted.
TEST(HandsetFonts, EachFaceWeightAndSlantIsTheFileFontconfigPicks) {
  for (const char* face : {"", "Arial", "TAHOMA", "sans-serif", "Courier New", "monospace", "serif",
                           "Times New Roman"}) {
    for (int weight : {FC_WEIGHT_LIGHT, FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
      for (bool italic : {false, true}) {
        SCOPED_TRACE(std::string(face) + " weight " + std::to_string(weight) + (italic ? " italic" : ""));
        const std::optional<platform::HandsetFont> found = platform::FindHandsetFont(face, weight);
        ASSERT_TRUE(found.has_value());
        const Asked asked = AskFontconfig(face, weight, italic);
        EXPECT_EQ(found->path, asked.font.path);
        EXPECT_EQ(found->family, asked.font.family);
        EXPECT_EQ(found->weight, asked.font.weight);
        EXPECT_EQ(asked.slant, FC_SLANT_ROMAN);
      }
    }
  }
  EXPECT_FALSE(platform::FindHandsetFont("Verdana", FC_WEIGHT_REGULAR).has_value());
}

int Width(const char16_t* face, LONG weight) {
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfWeight = weight;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  HFONT font = CreateFontIndirectW(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"iiiiWWWW", 8, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return size.cx;
}

// Whether a face is drawn by a font file: the stand-in drawn when no file
// is found measures as the test face does.
bool DrawnByAFile(const char16_t* face, LONG weight) { return Width(face, weight) != Width(kTestFontFace, weight); }

int Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Whether the face is listed for the character set, as the page's styles
// ask before they take a face.
bool Listed(const char16_t* face, BYTE charSet) {
  LOGFONTW lf{};
  lf.lfCharSet = charSet;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  bool found = false;
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, Found, reinterpret_cast<LPARAM>(&found), 0);
  DeleteDC(dc);
  return found;
}

// In a process of its own whose fontconfig configuration knows no font:
// the handset faces are still listed (where their file has the character
// set's letters) and drawn from their files, any other face is left to
// fontconfig (and so finds nothing here).
TEST(HandsetFonts, AreFoundWithoutTheMachinesFontConfiguration) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // In the child's own runtime folder, which goes with it.
        const std::string config = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/no-fonts.conf";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        const bool listed = Listed(u"Arial", DEFAULT_CHARSET) && Listed(u"Tahoma", 204) && !Listed(u"Arial", 129) &&
                            !Listed(u"Verdana", DEFAULT_CHARSET);
        const bool drawn = DrawnByAFile(u"Arial", FW_NORMAL) && DrawnByAFile(u"", FW_BOLD) &&
                           DrawnByAFile(u"Courier New", FW_NORMAL) && DrawnByAFile(u"serif", FW_NORMAL) &&
                           !DrawnByAFile(u"Verdana", FW_NORMAL);
        std::exit((listed ? 0 : 1) + (drawn ? 0 : 2));
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
