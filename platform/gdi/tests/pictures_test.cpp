// Pictures: every format decodes (fixtures made here by python3-pil and by
// hand), draws with transparency and stretching, and damaged or oversized
// pictures fail cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/gdi/imaging.h"
#include "platform/gdi/tests/canvas.h"

using namespace gdi_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// 4x2 pictures: red, green, blue, white over black, grey, yellow, and a
// last pixel that is transparent where the format allows it.
constexpr char kMakeFixtures[] = R"PY(
import sys
from PIL import Image
out = sys.argv[1]
pixels = [(255,0,0,255),(0,255,0,255),(0,0,255,255),(255,255,255,255),
          (0,0,0,255),(128,128,128,255),(255,255,0,255),(0,0,0,0)]
rgba = Image.new("RGBA", (4, 2))
rgba.putdata(pixels)
rgba.save(out + "/p.png")
rgb = Image.new("RGB", (4, 2))
rgb.putdata([p[:3] for p in pixels])
rgb.save(out + "/p.bmp")
big = Image.new("RGB", (16, 16), (200, 40, 90))
big.save(out + "/p.jpg", quality=95)
pal = Image.new("P", (4, 2))
pal.putpalette([255,0,0, 0,255,0, 0,0,255, 255,255,255, 0,0,0, 128,128,128, 255,255,0, 1,2,3] + [0]*(256-8)*3)
pal.putdata(list(range(8)))
pal.save(out + "/p.gif", transparency=7, interlace=True)
)PY";

// Makes the picture files once per suite and removes them afterwards. The suites derived from it
// share the static members, and each runs the set-up again for itself.
class Fixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("marlix_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python runs it.
    std::ofstream((dir_ / "make.py").string()) << kMakeFixtures;
    std::string command = "/usr/bin/python3 " + (dir_ / "make.py").string() + " " + dir_.string();
    // Only recorded here; SetUp turns a failure into a failed test with a reason.
    ok_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  // A file that can't be opened gives an empty result, not an error.
  static Bytes Read(const char* name) {
    std::ifstream in((dir_ / name).string(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void SetUp() override { ASSERT_TRUE(ok_) << "python3-pil is needed to make the picture fixtures"; }
  static inline std::filesystem::path dir_;
  static inline bool ok_ = false;
};

// Holds the outcome of one Decode and the reference to its image, which is released when the test
// ends, even after a failed assertion.
struct Decoded {
  HRESULT hr = E_FAIL;
  IImage* image = nullptr;
  ImageInfo info{};
  ~Decoded() {
    if (image) image->Release();
  }
};

// Returns through out because ASSERT_ macros need a void function. If the factory can't be made,
// out.hr keeps E_FAIL and the caller's own check fails.
void Decode(const Bytes& bytes, Decoded& out) {
  IImagingFactory* factory = nullptr;
  ASSERT_EQ(CreateImagingFactory(&factory), S_OK);
  out.hr = factory->CreateImageFromBuffer(bytes.data(), UINT(bytes.size()), &out.image);
  // The factory goes before the image is used, so an image must not depend on it staying alive.
  factory->Release();
  if (SUCCEEDED(out.hr)) out.image->GetImageInfo(&out.info);
}

// The fixture pixels row by row, four to a row. The last one is black for formats that drop its
// transparency.
const COLORREF kExpected[8] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255),
                               RGB(0, 0, 0),   RGB(128, 128, 128), RGB(255, 255, 0), RGB(0, 0, 0)};

struct FormatCase {
  const char* file;
  ImageFormat format;
  bool transparentLast;
};

class PictureFormats : public Fixtures, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PictureFormats, DecodeAndDrawExactly) {
  Decoded d;
  Decode(Read(GetParam().file), d);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.info.Format, GetParam().format);
  EXPECT_EQ(d.info.Width, 4u);
  EXPECT_EQ(d.info.Height, 2u);
  // This backdrop occurs nowhere in the fixtures, so a transparent last pixel can be told from a
  // black one.
  Canvas canvas(4, 2, RGB(9, 9, 9));
  RECT all{0, 0, 4, 2};
  ASSERT_EQ(d.image->Draw(canvas.dc(), &all, nullptr), S_OK);
  for (int i = 0; i < 8; ++i) {
    COLORREF want = (i == 7 && GetParam().transparentLast) ? RGB(9, 9, 9) : kExpected[i];
    EXPECT_EQ(canvas.at(i % 4, i / 4), Px(want)) << "pixel " << i;
  }
}

// Test names can't contain a dot, so "p.png" is cut down to "png".
INSTANTIATE_TEST_SUITE_P(Table, PictureFormats,
                         ::testing::Values(FormatCase{"p.png", ImageFormat::Png, true},
                                           FormatCase{"p.gif", ImageFormat::Gif, true},
                                           FormatCase{"p.bmp", ImageFormat::Bmp, false}),
                         [](const auto& info) { return std::string(info.param.file).substr(2); });

TEST_F(Fixtures, JpegDecodesCloseToItsColour) {
  Decoded d;
  Decode(Read("p.jpg"), d);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.info.Format, ImageFormat::Jpeg);
  Canvas canvas(16, 16);
  RECT all{0, 0, 16, 16};
  d.image->Draw(canvas.dc(), &all, nullptr);
  const std::uint32_t p = canvas.at(8, 8);
  // JPEG is lossy, so each channel may be off by up to 6 from the colour the fixture was filled
  // with.
  EXPECT_NEAR(int(p >> 16), 200, 6);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 40, 6);
  EXPECT_NEAR(int(p & 0xFF), 90, 6);
}

TEST_F(Fixtures, StretchedDrawDoublesPixelsAndKeepsTheViewportOrigin) {
  Decoded d;
  Decode(Read("p.bmp"), d);
  ASSERT_EQ(d.hr, S_OK);
  Canvas canvas(10, 4);
  SetViewportOrgEx(canvas.dc(), 2, 0, nullptr);
  RECT r{0, 0, 8, 4};
  d.image->Draw(canvas.dc(), &r, nullptr);
  Picture expected(10, 4, RGB(255, 255, 255));
  // Every pixel becomes a 2x2 block moved right by the origin's 2 columns. Pixel 5, in column 1 of
  // row 1, fills columns 4 to 5 and rows 2 to 3.
  for (int i = 0; i < 8; ++i) expected.Fill(2 + (i % 4) * 2, (i / 4) * 2, 4 + (i % 4) * 2, (i / 4) * 2 + 2, kExpected[i]);
  EXPECT_PICTURE(expected, canvas);
}

// A GIF written by hand: literal LZW codes of 3 bits with a clear code
// after every two pixels, so the code width never grows.
Bytes HandMadeGif(int screenW, int screenH, int left, int top, int w, int h, const std::vector<int>& indices,
                  int transparent) {
  // Sizes are stored low byte first. The flags byte 0x81 announces a global table of four colours,
  // the 12 bytes added next.
  Bytes g = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(screenW), std::uint8_t(screenW >> 8), std::uint8_t(screenH),
             std::uint8_t(screenH >> 8), 0x81, 0, 0};
  const std::uint8_t table[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3};
  g.insert(g.end(), table, table + 12);
  // A negative index leaves out the control block, and with it any transparency.
  if (transparent >= 0) g.insert(g.end(), {0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(transparent), 0});
  // The final 2 is the minimum code size: indices are 0 to 3, 4 is the clear code, 5 the end code,
  // and codes start at 3 bits.
  g.insert(g.end(), {0x2C, std::uint8_t(left), std::uint8_t(left >> 8), std::uint8_t(top), std::uint8_t(top >> 8),
                     std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 0, 2});
  std::vector<int> codes;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // The clear code resets the decoder's table before it has grown enough to need 4-bit codes.
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(indices[i]);
  }
  codes.push_back(5);
  Bytes packed;
  unsigned bits = 0, count = 0;
  for (int c : codes) {
    // Codes are packed from the low bits up. Indices {0, 1} give the codes 4, 0, 1, 5, which
    // become the bytes 0x44 and 0x0A.
    bits |= unsigned(c) << count;
    count += 3;
    while (count >= 8) {
      packed.push_back(std::uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count) packed.push_back(std::uint8_t(bits));
  // All the data goes into one sub-block whose length is a single byte, so packed must not exceed
  // 255 bytes.
  g.push_back(std::uint8_t(packed.size()));
  g.insert(g.end(), packed.begin(), packed.end());
  // An empty sub-block ends the image data, and 0x3B ends the file.
  g.insert(g.end(), {0, 0x3B});
  return g;
}

TEST(Gif, FrameSitsAtItsOffsetOnATransparentScreen) {
  Decoded d;
  // The 3x2 frame starts at (2,1) with rows 0, 1, 3 and 2, 3, 0. Index 3 is transparent, so (4,1)
  // and (3,2) must show the backdrop, as must everything outside the frame.
  Decode(HandMadeGif(6, 4, 2, 1, 3, 2, {0, 1, 3, 2, 3, 0}, 3), d);
  ASSERT_EQ(d.hr, S_OK);
  EXPECT_EQ(d.info.Width, 6u);
  EXPECT_EQ(d.info.Height, 4u);
  EXPECT_TRUE(d.info.HasAlpha);
  Canvas canvas(6, 4, RGB(7, 7, 7));
  RECT all{0, 0, 6, 4};
  d.image->Draw(canvas.dc(), &all, nullptr);
  Picture expected(6, 4, RGB(7, 7, 7));
  expected.Set(2, 1, RGB(255, 0, 0));
  expected.Set(3, 1, RGB(0, 255, 0));
  expected.Set(2, 2, RGB(0, 0, 255));
  expected.Set(4, 2, RGB(255, 0, 0));
  EXPECT_PICTURE(expected, canvas);
}

// A PNG chunk with its length and checksum.
void AppendChunk(Bytes& png, const Bytes& chunk) {
  // The chunk passed in starts with its four type letters, which the length leaves out but the
  // checksum covers.
  const std::uint32_t length = std::uint32_t(chunk.size() - 4);
  for (int s = 24; s >= 0; s -= 8) png.push_back(std::uint8_t(length >> s));
  png.insert(png.end(), chunk.begin(), chunk.end());
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint8_t b : chunk) {
    crc ^= b;
    // One step of the reflected CRC-32 per bit: 0u - (crc & 1) is all ones when the low bit is set
    // and zero otherwise, so the polynomial is applied only when needed.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  for (int s = 24; s >= 0; s -= 8) png.push_back(std::uint8_t(crc >> s));
}

// A PNG whose header claims the given size, with an empty image data chunk.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes header = {'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) header.push_back(std::uint8_t(v >> s));
  // 8 bits per channel, colour type 2 for RGB, then the standard compression and filter methods
  // and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The checksum is valid, so the claimed size is what a decoder has to object to first, not a
  // corrupt chunk.
  AppendChunk(png, header);
  AppendChunk(png, {'I', 'D', 'A', 'T'});
  return png;
}

Bytes Truncated(Bytes b) {
  // Keeps two thirds, rounded down, so the start of the file stays valid and the data breaks off
  // later.
  b.resize(b.size() * 2 / 3);
  return b;
}

class DamagedPictures : public Fixtures {};

TEST_F(DamagedPictures, FailCleanly) {
  std::map<std::string, Bytes> cases = {
      {"empty", {}},
      {"unknown", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"pngSignatureOnly", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
      {"pngTruncated", Truncated(Read("p.png"))},
      {"jpegTruncated", Truncated(Read("p.jpg"))},
      {"gifTruncated", Truncated(Read("p.gif"))},
      {"bmpTruncated", Truncated(Read("p.bmp"))},
      {"pngHuge", PngHeader(100000, 100000)},
      {"gifHugeScreen", HandMadeGif(60000, 60000, 0, 0, 2, 1, {0, 1}, -1)},
      {"gifHugeFrame", HandMadeGif(4, 4, 0, 0, 60000, 60000, {0, 1}, -1)},
  };
  for (auto& [name, bytes] : cases) {
    Decoded d;
    Decode(bytes, d);
    // Failure alone isn't enough: the image pointer must stay null as well, or Decoded would
    // release it.
    EXPECT_TRUE(FAILED(d.hr)) << name;
    EXPECT_EQ(d.image, nullptr) << name;
  }
  Decoded huge;
  Decode(PngHeader(100000, 100000), huge);
  // An excessive size has an error code of its own, apart from the other kinds of damage.
  EXPECT_EQ(huge.hr, E_IMAGE_TOO_LARGE);
}

TEST(Pictures, SemiTransparentPixelsBlend) {
  // A 1x1 PNG made by hand would need zlib; the 8-bit GIF path covers
  // full transparency, this covers partial alpha through a 32-bit BMP.
  Bytes bmp(54 + 4, 0);
  // Writes low byte first, as BMP fields are stored, whatever the byte order of the machine.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, std::uint32_t(bmp.size()));
  // The pixels start after the 14-byte file header and the 40-byte info header. The fields not set
  // here stay zero, which includes the compression.
  put32(10, 54);
  put32(14, 40);
  put32(18, 1);
  put32(22, 1);
  bmp[26] = 1;
  bmp[28] = 32;
  const std::uint8_t pixel[4] = {0, 0, 255, 128};  // B, G, R, A: half red
  std::copy(pixel, pixel + 4, bmp.begin() + 54);
  Decoded d;
  Decode(bmp, d);
  ASSERT_EQ(d.hr, S_OK);
  Canvas canvas(1, 1, RGB(0, 0, 255));
  RECT all{0, 0, 1, 1};
  d.image->Draw(canvas.dc(), &all, nullptr);
  // Alpha 128 of 255 keeps 128 of the red and lets 127 of the blue backdrop through.
  EXPECT_EQ(canvas.at(0, 0), Px(RGB(128, 0, 127)));
}

// Any thread may use the imaging factory without setting up COM; the
// set-up calls the program makes anyway succeed and change nothing.
TEST(Pictures, ComSetUpIsAcceptedAndChangesNothing) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);  // again, another model
  int reserved = 0;
  // The reserved argument must be null, so this call fails and needs no matching CoUninitialize;
  // the two below pair with the two successful calls.
  EXPECT_EQ(CoInitializeEx(&reserved, 0), E_INVALIDARG);
  IImagingFactory* factory = nullptr;
  ASSERT_EQ(CreateImagingFactory(&factory), S_OK);
  factory->Release();
  CoUninitialize();
  CoUninitialize();
  // The factory must still work after the last CoUninitialize.
  ASSERT_EQ(CreateImagingFactory(&factory), S_OK);
  factory->Release();
}

}  // namespace
