// System fonts: fontconfig picks the file for a logical font, FreeType
// renders its glyphs as anti-aliased coverage.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "platform/gdi/font_face.h"
#include "platform/gdi/handset_fonts.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

// FreeType's library object is not thread-safe: every use takes this lock.
std::mutex& FreeTypeLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

FcConfig* Config() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

std::u16string Utf16(const std::string& text) {
  WideString wide = ToWide(text);
  return std::u16string(wide.begin(), wide.end());
}

std::string FaceUtf8(const WCHAR* face) {
  std::u16string name;
  for (int i = 0; i < LF_FACESIZE && face[i]; ++i) name.push_back(face[i]);
  return ToUtf8(name);
}

// A character each character set cannot do without, so a face that lacks it
// is not offered for that set.
char32_t SampleCharacter(BYTE charSet) {
  switch (charSet) {
    case 128: return 0x3042;  // Shift-JIS
    case 129: return 0xAC00;  // Hangul
    case 134: case 136: return 0x4E2D;  // GB2312, Big5
    case 161: return 0x03A9;  // Greek
    case 162: return 0x011E;  // Turkish
    case 163: return 0x01A0;  // Vietnamese
    case 177: return 0x05D0;  // Hebrew
    case 178: return 0x0627;  // Arabic
    case 186: return 0x0160;  // Baltic
    case 204: return 0x0416;  // Cyrillic
    case 222: return 0x0E01;  // Thai
    case 238: return 0x0150;  // Central European
    default: return U'A';
  }
}

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  return lower;
}

int FontconfigWeight(LONG weight) {
  return weight >= 650 ? FC_WEIGHT_BOLD : (weight > 0 && weight < 350 ? FC_WEIGHT_LIGHT : FC_WEIGHT_REGULAR);
}

FcPattern* PatternFor(const std::string& family, LONG weight, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  // The installed family comes first; the face's own name stays behind it
  // for a machine that lacks the family.
  if (const char* installed = HandsetFamily(family)) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(installed));
  }
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  return pattern;
}

// The file chosen for a family, weight and slant: the same for every size,
// so it is chosen once.
struct FaceChoice {
  std::string path;  // empty: nothing matched
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

FaceChoice AskFontconfig(const std::string& family, LONG weight, bool italic) {
  FaceChoice choice;
  FcPattern* pattern = PatternFor(family, weight, italic);
  FcConfigSubstitute(Config(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(Config(), pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return choice;
  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
  FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &choice.weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &choice.slant);
  if (file) choice.path = reinterpret_cast<const char*>(file);
  if (matchedFamily) choice.family = reinterpret_cast<const char*>(matchedFamily);
  FcPatternDestroy(match);
  return choice;
}

// A handset face is found without fontconfig, whose configuration is loaded
// only for the first other face.
FaceChoice FindFace(const std::string& family, LONG weight, bool italic) {
  if (std::optional<HandsetFont> handset = FindHandsetFont(family, FontconfigWeight(weight))) {
    FaceChoice choice;
    choice.path = std::move(handset->path);
    choice.family = std::move(handset->family);
    choice.weight = handset->weight;
    return choice;
  }
  return AskFontconfig(family, weight, italic);
}

// Pages name the faces: the choices kept are bounded, and forgetting them
// costs only asking again.
constexpr std::size_t kMaxChoices = 64;

FaceChoice Choose(const std::string& family, LONG weight, bool italic) {
  using Key = std::tuple<std::string, int, bool>;
  static std::mutex lock;
  static auto* choices = new std::map<Key, FaceChoice>;
  Key key{family, weight, italic};
  {
    std::lock_guard guard(lock);
    if (auto it = choices->find(key); it != choices->end()) return it->second;
  }
  FaceChoice choice = FindFace(family, weight, italic);
  std::lock_guard guard(lock);
  if (choices->size() >= kMaxChoices) choices->clear();
  choices->emplace(std::move(key), choice);
  return choice;
}

// One FreeType face per font file, shared by every size made from it (each
// an FT_Size of its own): reading a file's tables is the dear part of
// realizing a font. Used only under the FreeType lock.
class FaceFile {
 public:
  explicit FaceFile(FT_Face face) : face_(face) {}
  ~FaceFile() { FT_Done_Face(face_); }
  FaceFile(const FaceFile&) = delete;
  FaceFile& operator=(const FaceFile&) = delete;
  FT_Face Face() const { return face_; }

 private:
  FT_Face face_;
};

// A page's text comes from a few files (regular, bold, italic, mono); more
// kept open would only hold memory.
constexpr std::size_t kMaxOpenFiles = 8;

// The file's face, opened at its first use; null when FreeType cannot read
// it. Under the FreeType lock. Faces made from a file forgotten here keep it
// open themselves.
std::shared_ptr<FaceFile> OpenFaceFile(const std::string& path, int index) {
  static auto* files = new std::map<std::pair<std::string, int>, std::shared_ptr<FaceFile>>;
  auto key = std::make_pair(path, index);
  if (auto it = files->find(key); it != files->end()) return it->second;
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), path.c_str(), index, &face) != 0) return nullptr;
  auto file = std::make_shared<FaceFile>(face);
  if (files->size() >= kMaxOpenFiles) files->clear();
  files->emplace(std::move(key), file);
  return file;
}

class SystemFontFace : public FontFace {
 public:
  ~SystemFontFace() override {
    std::lock_guard guard(FreeTypeLock());
    if (size_) FT_Done_Size(size_);
    file_.reset();
  }

  bool Open(const LOGFONTW& font) {
    std::string family = FaceUtf8(font.lfFaceName);
    const FaceChoice choice = Choose(family, font.lfWeight, font.lfItalic);
    const int matchedWeight = choice.weight, matchedSlant = choice.slant;
    face_ = family.empty() && !choice.family.empty() ? Utf16(choice.family) : Utf16(family);
    if (choice.path.empty()) return false;

    std::lock_guard guard(FreeTypeLock());
    file_ = OpenFaceFile(choice.path, choice.index);
    if (!file_) return false;
    face_ft = file_->Face();
    if (FT_New_Size(face_ft, &size_) != 0) {
      size_ = nullptr;
      return false;
    }
    FT_Activate_Size(size_);
    // Negative heights ask for the character (em) height, positive ones for
    // the cell height (ascent plus descent).
    LONG height = font.lfHeight == 0 ? -13 : font.lfHeight;
    int pixels = height < 0 ? -height : height;
    if (height > 0 && face_ft->units_per_EM > 0 && face_ft->ascender - face_ft->descender > 0) {
      pixels = int(std::lround(double(height) * face_ft->units_per_EM / (face_ft->ascender - face_ft->descender)));
    }
    pixels = std::clamp(pixels, 1, 2048);
    if (FT_Set_Pixel_Sizes(face_ft, 0, FT_UInt(pixels)) != 0) return false;
    embolden_ = font.lfWeight >= 650 && matchedWeight < FC_WEIGHT_DEMIBOLD;
    oblique_ = font.lfItalic && matchedSlant == FC_SLANT_ROMAN;
    mono_ = font.lfQuality == NONANTIALIASED_QUALITY;

    const FT_Size_Metrics& m = face_ft->size->metrics;
    LONG ascent = LONG((m.ascender + 63) >> 6);
    LONG descent = LONG((-m.descender + 63) >> 6);
    metrics_.tmAscent = ascent;
    metrics_.tmDescent = descent;
    metrics_.tmHeight = ascent + descent;
    metrics_.tmInternalLeading = std::max<LONG>(0, metrics_.tmHeight - pixels);
    metrics_.tmExternalLeading = std::max<LONG>(0, LONG((m.height >> 6)) - metrics_.tmHeight);
    metrics_.tmMaxCharWidth = LONG((m.max_advance + 63) >> 6);
    metrics_.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    metrics_.tmItalic = font.lfItalic;
    metrics_.tmUnderlined = font.lfUnderline;
    metrics_.tmStruckOut = font.lfStrikeOut;
    metrics_.tmCharSet = font.lfCharSet;
    metrics_.tmPitchAndFamily = FT_IS_FIXED_WIDTH(face_ft) ? FIXED_PITCH : VARIABLE_PITCH;
    metrics_.tmFirstChar = 0x20;
    metrics_.tmLastChar = 0xFFFD;
    metrics_.tmDefaultChar = u'?';
    metrics_.tmBreakChar = u' ';
    metrics_.tmDigitizedAspectX = metrics_.tmDigitizedAspectY = 96;
    underline_ = font.lfUnderline;
    strikeOut_ = font.lfStrikeOut;
    return true;
  }

  void FinishMetrics() { metrics_.tmAveCharWidth = Advance(U'x'); }

 protected:
  Glyph Render(char32_t c) override {
    Glyph g;
    if (c < 0x20) return g;
    std::lock_guard guard(FreeTypeLock());
    FT_Activate_Size(size_);
    FT_UInt index = FT_Get_Char_Index(face_ft, c);
    FT_Int32 flags = FT_LOAD_DEFAULT | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face_ft, index, flags) != 0) return g;
    FT_GlyphSlot slot = face_ft->glyph;
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    if (oblique_) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
    g.advance = int((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(slot->bitmap.width);
    g.height = int(slot->bitmap.rows);
    g.coverage.assign(std::size_t(g.width) * std::size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = slot->bitmap.buffer + std::ptrdiff_t(y) * slot->bitmap.pitch;
      for (int x = 0; x < g.width; ++x) {
        std::uint8_t value = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                 ? ((row[x / 8] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                 : row[x];
        g.coverage[std::size_t(y * g.width + x)] = value;
      }
    }
    return g;
  }

 private:
  std::shared_ptr<FaceFile> file_;
  FT_Face face_ft = nullptr;  // the file's, shared
  FT_Size size_ = nullptr;    // this face's own
  bool embolden_ = false;
  bool oblique_ = false;
  bool mono_ = false;
};

// Whether a handset face's file draws the character set's sample character;
// false for any other face or a file that cannot be read.
bool HandsetFaceDraws(const std::string& face, char32_t sample) {
  const std::optional<HandsetFont> font = FindHandsetFont(face, FC_WEIGHT_REGULAR);
  if (!font) return false;
  std::lock_guard guard(FreeTypeLock());
  const std::shared_ptr<FaceFile> file = OpenFaceFile(font->path, 0);
  return file && FT_Get_Char_Index(file->Face(), sample) != 0;
}

// The first family fontconfig puts after a name it knows nothing about.
const std::string& FirstFallback() {
  static const std::string first = [] {
    std::string result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("marlix unknown family"));
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcChar8* name = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 1, &name) == FcResultMatch) result = reinterpret_cast<const char*>(name);
    FcPatternDestroy(pattern);
    return result;
  }();
  return first;
}

}  // namespace

std::shared_ptr<FontFace> CreateSystemFontFace(const LOGFONTW& font) {
  auto face = std::make_shared<SystemFontFace>();
  if (!face->Open(font)) return nullptr;
  face->FinishMetrics();
  return face;
}

void EnumerateSystemFamilies(const std::u16string& face, BYTE charSet,
                             const std::function<bool(const std::u16string&)>& found) {
  const char32_t sample = SampleCharacter(charSet);
  const bool anySet = charSet == DEFAULT_CHARSET;
  std::string wanted = ToUtf8(WideStringView(face));
  // A handset face is there when its file draws the set's characters,
  // which needs no font configuration.
  if (!wanted.empty() && HandsetFaceDraws(wanted, sample)) {
    found(face);
    return;
  }
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  FcPattern* all = FcPatternCreate();
  FcFontSet* set = FcFontList(Config(), all, objects);
  FcPatternDestroy(all);
  FcObjectSetDestroy(objects);
  if (!set) return;
  // Installed families with the sample character, by name.
  std::set<std::string> families;
  std::map<std::string, std::string> byLower;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    FcCharSet* chars = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    if (!anySet && (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                    !FcCharSetHasChar(chars, sample)))
      continue;
    std::string name = reinterpret_cast<const char*>(family);
    families.insert(name);
    byLower[Lower(name)] = name;
  }
  FcFontSetDestroy(set);
  if (wanted.empty()) {
    for (const std::string& name : families)
      if (!found(Utf16(name))) return;
    return;
  }
  const std::string lowerWanted = Lower(wanted);
  if (byLower.count(lowerWanted)) {
    found(Utf16(byLower[lowerWanted]));
    return;
  }
  // A handset face is there when the family that draws it is.
  if (const char* installed = HandsetFamily(wanted); installed && byLower.count(Lower(installed))) {
    found(face);
    return;
  }
  // A name for which fontconfig's configuration knows substitutes (a common
  // Windows face, say) counts as present: its text then renders in the
  // substitute. An unknown name gets only the fallback list that any
  // unknown name gets.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcConfigSubstitute(Config(), pattern, FcMatchPattern);
  FcChar8* name = nullptr;
  const bool aliased = FcPatternGetString(pattern, FC_FAMILY, 1, &name) == FcResultMatch &&
                       reinterpret_cast<const char*>(name) != FirstFallback();
  FcPatternDestroy(pattern);
  if (aliased) found(face);
}

}  // namespace platform
