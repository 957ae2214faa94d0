// Who an animated picture works for: the device context its buffers must
// suit, the one told when an animation shows its next frame, and the page's
// budget of decoded pixels.
#pragma once

#include <memory>

#include "platform/gdi/gdi.h"
#include "render/image/picture_budget.h"

class ImageOwner {
 public:
  virtual ~ImageOwner() = default;
  virtual HDC GetOwnerDC() = 0;
  virtual void OnFrameChanged() = 0;
  // Shared: a picture may outlive the page's view and still give back
  // what it took. Null for no budget.
  virtual std::shared_ptr<PictureBudget> GetPictureBudget() = 0;
};
