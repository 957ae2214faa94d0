// Sniffing and decoding of pictures that ImageMagick and netpbm make:
// PNG with alpha, JFIF and Exif JPEG (also a JFIF with a thumbnail and a
// JPEG without any APP segment), BMP3, GIF87a, and WBMP of several widths
// checked bit for bit against netpbm's own reading of the file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "loading/settings/settings_store.h"
#include "render/image/animated_image.h"
#include "render/image/picture_format.h"
#include "render/image/tests/tool_pictures.h"

namespace {

struct SniffCase {
  const char* name;
  std::string bytes;
  PictureFormat expected;
};

TEST(PictureFormat, SniffsFromTheFirstBytes) {
  const SniffCase cases[] = {
      {"png", std::string("\x89PNG\r\n\x1a\n", 8), PictureFormat::kPng},
      {"png cut short", std::string("\x89PNG\r\n\x1a", 7), PictureFormat::kUnknown},
      {"jfif", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), PictureFormat::kJpeg},
      {"jfif with a thumbnail", std::string("\xFF\xD8\xFF\xE0\x00\x13JFIF\x00", 11), PictureFormat::kJpeg},
      {"exif of any length", std::string("\xFF\xD8\xFF\xE1\x12\x34" "Exif\x00", 11), PictureFormat::kJpeg},
      {"no app segment", std::string("\xFF\xD8\xFF\xDB", 4), PictureFormat::kJpeg},
      {"gif89a", "GIF89a", PictureFormat::kGif},
      {"gif87a", "GIF87a", PictureFormat::kGif},
      {"gif88a", "GIF88a", PictureFormat::kUnknown},
      {"bmp", "BM\x01\x02\x03", PictureFormat::kBmp},
      {"bmp too short", "BM\x01\x02", PictureFormat::kUnknown},
      {"wbmp", std::string("\x00\x00\x08", 3), PictureFormat::kWbmp},
      {"two zero bytes only", std::string("\x00\x00", 2), PictureFormat::kUnknown},
      {"text", "<html>", PictureFormat::kUnknown},
      {"empty", "", PictureFormat::kUnknown},
  };
  for (const SniffCase& c : cases) {
    EXPECT_EQ(SniffPictureFormat(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.expected)
        << c.name;
  }
}

// A 12x8 picture: red left half, blue right half.
Bytes MakeWithConvert(const std::string& output, const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {"convert", "-size", "6x8", "xc:#ff0000", "-size", "6x8", "xc:#0000ff", "+append"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(output);
  return RunPictureTool(argv, output.substr(output.find(':') + 1));
}

bool Near(COLORREF a, COLORREF b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > 40 || d < -40) return false;
  }
  return true;
}

void ExpectRedAndBlue(const Bytes& bytes, const char* what) {
  ASSERT_FALSE(bytes.empty()) << what;
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(bytes.data(), bytes.size(), 0)) << what;
  EXPECT_EQ(image.GetNaturalWidth(), 12) << what;
  EXPECT_EQ(image.GetNaturalHeight(), 8) << what;
  Canvas canvas(40, 20, RGB(255, 255, 255));
  image.Draw(canvas.dc(), RECT{10, 5, 22, 13});
  EXPECT_TRUE(Near(canvas.At(11, 6), RGB(255, 0, 0))) << what << " " << std::hex << canvas.At(11, 6);
  EXPECT_TRUE(Near(canvas.At(20, 12), RGB(0, 0, 255))) << what << " " << std::hex << canvas.At(20, 12);
  EXPECT_EQ(canvas.At(9, 6), RGB(255, 255, 255)) << what;
  EXPECT_EQ(canvas.At(22, 6), RGB(255, 255, 255)) << what;
}

TEST(PictureDecoding, PicturesOfImageMagickLoadAndDraw) {
  ExpectRedAndBlue(MakeWithConvert("png:a.png"), "png");
  ExpectRedAndBlue(MakeWithConvert("bmp3:a.bmp"), "bmp3");
  ExpectRedAndBlue(MakeWithConvert("gif87:a.gif"), "gif87a");
  ExpectRedAndBlue(MakeWithConvert("jpg:a.jpg", {"-quality", "100"}), "jfif");
}

TEST(PictureDecoding, PngAlphaBlendsOverThePage) {
  // Left half opaque red, right half transparent, a middle column half red.
  const Bytes png = RunPictureTool({"convert", "-size", "12x8", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 4,7",
                                    "-fill", "rgba(255,0,0,0.5)", "-draw", "rectangle 5,0 5,7", "png32:a.png"},
                                   "a.png");
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(png.data(), png.size(), 0));
  Canvas canvas(12, 8, RGB(0, 0, 255));
  image.Draw(canvas.dc(), RECT{0, 0, 12, 8});
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  EXPECT_TRUE(Near(canvas.At(5, 1), RGB(128, 0, 128))) << std::hex << canvas.At(5, 1);
  EXPECT_EQ(canvas.At(10, 1), RGB(0, 0, 255));
}

// Splits a JPEG into its segments before the scan.
std::vector<std::pair<std::size_t, std::size_t>> Segments(const Bytes& jpeg) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
    const std::size_t length = 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    found.emplace_back(at, length);
    at += length;
  }
  return found;
}

// The JPEG's segments before the scan, the APPn ones left out, after
// `first` (a segment put right after the start marker).
Bytes WithoutAppSegments(const Bytes& jpeg, const Bytes& first = {}) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), first.begin(), first.end());
  std::size_t rest = 2;
  for (auto [at, length] : Segments(jpeg)) {
    if (jpeg[at + 1] < 0xE0 || jpeg[at + 1] > 0xEF) out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + length);
    rest = at + length;
  }
  out.insert(out.end(), jpeg.begin() + rest, jpeg.end());
  return out;
}

TEST(PictureDecoding, JpegsWithAThumbnailOrWithoutAppSegmentsLoad) {
  const Bytes jfif = MakeWithConvert("jpg:a.jpg", {"-quality", "100"});
  ASSERT_GT(jfif.size(), 20u);
  ASSERT_EQ(jfif[3], 0xE0);
  // The JFIF segment with a 1x1 thumbnail: 16 bytes become 19.
  Bytes thumbnail(jfif.begin(), jfif.begin() + 20);
  thumbnail[5] = 19;
  thumbnail[18] = 1;
  thumbnail[19] = 1;
  thumbnail.insert(thumbnail.end(), {0x80, 0x80, 0x80});
  thumbnail.insert(thumbnail.end(), jfif.begin() + 20, jfif.end());
  ExpectRedAndBlue(thumbnail, "jfif with a thumbnail");

  const Bytes bare = WithoutAppSegments(jfif);
  ASSERT_NE(bare[3], 0xE0);
  ExpectRedAndBlue(bare, "jpeg without app segments");

  // An Exif APP1 (an empty TIFF directory) in place of the JFIF segment.
  const Bytes app1 = {0xFF, 0xE1, 0x00, 0x16, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes exif = WithoutAppSegments(jfif, app1);
  ASSERT_EQ(SniffPictureFormat(exif.data(), exif.size()), PictureFormat::kJpeg);
  ExpectRedAndBlue(exif, "exif");
}

// netpbm's P4 PBM: the expected bits (1 is black).
std::vector<std::vector<bool>> ReadPbm(const Bytes& pbm) {
  std::string text(pbm.begin(), pbm.end());
  std::istringstream in(text);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  in.get();
  std::vector<std::vector<bool>> rows(height, std::vector<bool>(width));
  const std::size_t stride = (width + 7) / 8;
  const std::size_t start = std::size_t(in.tellg());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = (pbm[start + y * stride + x / 8] >> (7 - x % 8)) & 1;
  return rows;
}

TEST(PictureDecoding, WbmpOfNetpbmMatchesItsOwnReadingInTheSettingsColours) {
  SettingsStore& settings = SettingsStore::Instance();
  settings.SetInt(kSettingWbmpColor, 0x102030);
  settings.SetInt(kSettingWbmpBackgroundColor, 0xF0E0D0);
  for (int width : {1, 7, 8, 9, 17}) {
    const int height = 5;
    std::string pbm = "P1\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pbm += (x * 3 + y) % 4 == 0 ? "1 " : "0 ";
      pbm += "\n";
    }
    const Bytes wbmp = RunPictureTool({"sh", "-c", "pbmtowbmp in.pbm > out.wbmp"}, "out.wbmp",
                                      {{"in.pbm", Bytes(pbm.begin(), pbm.end())}});
    const Bytes back = RunPictureTool({"sh", "-c", "wbmptopbm in.wbmp > back.pbm"}, "back.pbm", {{"in.wbmp", wbmp}});
    ASSERT_FALSE(back.empty());
    const auto expected = ReadPbm(back);
    ASSERT_EQ(expected.size(), std::size_t(height));

    AnimatedImage image(nullptr);
    ASSERT_TRUE(image.Load(wbmp.data(), wbmp.size(), 0)) << width;
    EXPECT_EQ(image.GetNaturalWidth(), width);
    Canvas canvas(width + 4, height + 4, RGB(1, 2, 3));
    // Colours left in the DC by earlier text must not colour the picture.
    SetTextColor(canvas.dc(), RGB(200, 0, 0));
    SetBkColor(canvas.dc(), RGB(0, 200, 0));
    image.Draw(canvas.dc(), RECT{2, 2, 2 + width, 2 + height});
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF want = expected[y][x] ? RGB(0x10, 0x20, 0x30) : RGB(0xF0, 0xE0, 0xD0);
        ASSERT_EQ(canvas.At(2 + x, 2 + y), want) << "width " << width << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(canvas.At(1, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(200, 0, 0));
  }
  settings.LoadDefaults();
}

TEST(PictureDecoding, WbmpRowsTheDataDoesNotCoverStayBlack) {
  // 9 pixels wide (two bytes a row), 3 rows, only the first row given.
  const Bytes wbmp = {0, 0, 9, 3, 0xFF, 0x80};
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(wbmp.data(), wbmp.size(), 0));
  Canvas canvas(9, 3, RGB(9, 9, 9));
  image.Draw(canvas.dc(), RECT{0, 0, 9, 3});
  EXPECT_EQ(canvas.At(8, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(4, 2), RGB(0, 0, 0));
}

}  // namespace
