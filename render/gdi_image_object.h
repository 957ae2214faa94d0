// The image object of the window view: an animated picture drawn into the
// view's memory DC, whose frame changes repaint the whole view, with a
// checkerboard of the highlight colour laid over it while selected.
#pragma once

#include "render/image/animated_image.h"
#include "render/image_object.h"

class GdiImageObject : public ImageObject {
 public:
  GdiImageObject(WideStringView source, DocumentView& view);

  void Draw(const RECT& rect) override;
  std::int32_t GetWidth() override { return m_picture.GetDisplayWidth(); }
  std::int32_t GetHeight() override { return m_picture.GetDisplayHeight(); }
  void SetSize(std::int32_t width, std::int32_t height) override { m_picture.SetDisplaySize(width, height); }


 protected:
  // ":N" reads the program's RCDATA resource N; anything else is a file.
  bool LoadSource() override;
  bool Decode(const unsigned char* bytes, std::size_t length) override { return m_picture.Load(bytes, length, 0); }

 private:
  void DrawSelectionMark(HDC dc, const RECT& rect);

  AnimatedImage m_picture;
};
