// A decoded (possibly animated) picture of a document resource.
#pragma once

#include <cstddef>

class AnimatedImage {
 public:
  virtual ~AnimatedImage() = default;
  // Decodes the bytes from memory, sniffing the format; `flags` 1 as the
  // document passes it. False when the picture cannot be decoded.
  virtual bool Load(const unsigned char* bytes, std::size_t length, int flags) = 0;
  virtual void Clear() = 0;
};
