// The picture of an img box, fed with the bytes as they arrive.
#pragma once

#include <cstddef>

class ImageObject {
 public:
  virtual ~ImageObject() = default;
  virtual void SetData(const unsigned char* bytes, std::size_t length) = 0;
};
