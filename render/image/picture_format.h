// What kind of picture a byte string holds, from its first bytes, and the
// limits every decoded picture of the page keeps to.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PictureFormat : std::int32_t {
  kUnknown = 0,
  kPng = 1,
  kJpeg = 2,
  kGif = 4,
  kBmp = 5,
  kWbmp = 6,
};

// Any JPEG (every one starts FF D8 FF whatever segment follows) is handed
// to the imaging library, which decides whether it can decode it.
PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t length);

namespace picture_limits {
// All frames of one picture together, in decoded pixels: a GIF decodes
// every frame on its whole logical screen, so frames past this are left out.
constexpr std::uint64_t kMaxDecodedPixels = 16ull * 1024 * 1024;
constexpr std::size_t kMaxFrames = 1024;
// The two page-sized buffers of an animation; larger display sizes draw
// their picture straight into the page without them.
constexpr std::uint64_t kMaxCompositePixels = 4ull * 1024 * 1024;
// An animation frame shows at least this long, so a picture cannot keep
// the UI thread repainting without pause.
constexpr std::uint32_t kMinFrameDelay = 20;
// Local picture files larger than this are not read.
constexpr std::uint64_t kMaxFileBytes = 16ull * 1024 * 1024;
}  // namespace picture_limits
