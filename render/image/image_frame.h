// One decoded frame of a picture: the whole picture for PNG, JPEG, BMP and
// WBMP, one frame of a GIF (on the GIF's logical screen).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

class ImageFrame {
 public:
  virtual ~ImageFrame() = default;
  // True when the bytes decoded.
  virtual bool Decode(const std::uint8_t* data, std::size_t length) = 0;
  // Stretched into the rectangle.
  virtual void Draw(HDC dc, const RECT& rect) = 0;
  // Drops the decoded picture.
  virtual void Release() = 0;
  std::uint8_t GetDisposal() const { return m_disposal; }
  std::uint32_t GetDelay() const { return m_delay; }

  void SetTiming(std::uint32_t delay, std::uint8_t disposal) {
    m_delay = delay;
    m_disposal = disposal;
  }
  int GetPictureWidth() const { return m_pictureWidth; }
  int GetPictureHeight() const { return m_pictureHeight; }

 protected:
  std::uint32_t m_delay = 500;  // milliseconds
  std::uint8_t m_disposal = 0;
  int m_pictureWidth = 0;
  int m_pictureHeight = 0;
};
