#include "render/image/gif_frames.h"

#include <cstring>

namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kComment = 0xFE;
constexpr std::uint8_t kApplication = 0xFF;
constexpr std::uint8_t kPlainText = 0x01;
constexpr std::size_t kScreenDescriptorEnd = 13;
constexpr std::size_t kDescriptorLength = 10;

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::size_t ColourTableBytes(std::uint8_t packed) {
  return (packed & 0x80) != 0 ? (std::size_t(1) << ((packed & 7) + 1)) * 3 : 0;
}

// The offset just past a run of sub-blocks that starts at `at` (its zero
// block included), or 0 when the data ends first.
std::size_t SkipSubBlocks(const std::uint8_t* data, std::size_t length, std::size_t at) {
  while (at < length) {
    const std::size_t size = data[at];
    ++at;
    if (size == 0) return at;
    if (size > length - at) return 0;
    at += size;
  }
  return 0;
}

}  // namespace

bool SplitGif(const std::uint8_t* data, std::size_t length, std::size_t maxFrames, GifLayout& layout) {
  layout = GifLayout();
  if (data == nullptr || length < kScreenDescriptorEnd) return false;
  if (std::memcmp(data, "GIF89a", 6) != 0 && std::memcmp(data, "GIF87a", 6) != 0) return false;
  layout.screenWidth = Word(data + 6);
  layout.screenHeight = Word(data + 8);
  const std::size_t table = ColourTableBytes(data[10]);
  if (table > length - kScreenDescriptorEnd) return false;
  layout.headerLength = kScreenDescriptorEnd + table;

  std::size_t at = layout.headerLength;
  bool haveControl = false;
  GifFrameSpan frame;
  while (at < length && layout.frames.size() < maxFrames) {
    if (data[at] == kExtension) {
      if (length - at < 2) break;
      const std::uint8_t label = data[at + 1];
      if (label != kGraphicControl && label != kComment && label != kApplication && label != kPlainText) break;
      const std::size_t end = SkipSubBlocks(data, length, at + 2);
      if (end == 0) break;
      if (label == kGraphicControl && end - at >= 8 && data[at + 2] >= 4) {
        frame = GifFrameSpan();
        frame.offset = at;
        frame.disposal = static_cast<std::uint8_t>((data[at + 3] >> 2) & 7);
        frame.delay = Word(data + at + 4);
        haveControl = true;
      }
      at = end;
    } else if (data[at] == kImageDescriptor) {
      if (length - at < kDescriptorLength + 1) break;
      if (!haveControl) {
        frame = GifFrameSpan();
        frame.offset = at;
      }
      frame.left = Word(data + at + 1);
      frame.top = Word(data + at + 3);
      frame.width = Word(data + at + 5);
      frame.height = Word(data + at + 7);
      const std::size_t local = ColourTableBytes(data[at + 9]);
      const std::size_t codeSize = at + kDescriptorLength + local;
      if (local > length - at - kDescriptorLength || codeSize >= length) break;
      const std::size_t end = SkipSubBlocks(data, length, codeSize + 1);
      if (end == 0) break;
      frame.length = end - frame.offset;
      layout.frames.push_back(frame);
      haveControl = false;
      at = end;
    } else {
      break;  // the trailer, or bytes that are no block
    }
  }
  return true;
}

void BuildFrameGif(const std::uint8_t* data, const GifLayout& layout, const GifFrameSpan& frame,
                   std::vector<std::uint8_t>& out) {
  out.resize(layout.headerLength + frame.length + 1);
  std::memcpy(out.data(), data, layout.headerLength);
  std::memcpy(out.data() + layout.headerLength, data + frame.offset, frame.length);
  out.back() = kTrailer;
}
