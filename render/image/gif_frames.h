// Splits an animated GIF into its frames, each of which becomes a GIF of
// its own (the file's header, the frame, the trailer) for the imaging
// library. Every read is bounded by the data: a truncated or damaged file
// keeps the frames that were whole before the damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GifFrameSpan {
  std::size_t offset = 0;  // the graphic control extension, else the image descriptor
  std::size_t length = 0;  // up to and with the image data's terminating block
  std::uint32_t delay = 0;  // hundredths of a second, as written
  std::uint8_t disposal = 0;
  std::uint16_t left = 0, top = 0, width = 0, height = 0;
};

struct GifLayout {
  std::uint16_t screenWidth = 0;
  std::uint16_t screenHeight = 0;
  std::size_t headerLength = 0;  // 13 bytes and the global colour table
  std::vector<GifFrameSpan> frames;
};

// False when the data is not a GIF or its header or colour table is cut
// short. At most `maxFrames` frames are listed.
bool SplitGif(const std::uint8_t* data, std::size_t length, std::size_t maxFrames, GifLayout& layout);

// The stand-alone GIF of one frame, written into `out` (reused across frames).
void BuildFrameGif(const std::uint8_t* data, const GifLayout& layout, const GifFrameSpan& frame,
                   std::vector<std::uint8_t>& out);
