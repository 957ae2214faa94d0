// Who an animated picture works for: the device context its buffers must
// suit, and the one told when an animation shows its next frame.
#pragma once

#include "platform/gdi/gdi.h"

class ImageOwner {
 public:
  virtual ~ImageOwner() = default;
  virtual HDC GetOwnerDC() = 0;
  virtual void OnFrameChanged() = 0;
};
