// A decoded picture with all its frames, drawn at a display size through
// two buffers: `composite` holds what is shown, `saved` the page under the
// picture at the last draw (a frame that restores to the background puts
// it back). A picture of several frames animates from its first draw on,
// with timers of the image timer map, until it is cleared or destroyed.
// Display sizes past the buffers' limit draw the current frame straight
// into the page, without animation. Frames and buffers take their pixels
// from the owner's page budget: a picture that does not fit there does not
// load, and buffers that do not fit are not made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "markup/view/view_links.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/ui_types.h"
#include "render/image/image_frame.h"
#include "render/image/picture_budget.h"

class ImageOwner;

class AnimatedImage : public AnimatedImageLink {
 public:
  explicit AnimatedImage(ImageOwner* owner);
  ~AnimatedImage() override;
  AnimatedImage(const AnimatedImage&) = delete;
  AnimatedImage& operator=(const AnimatedImage&) = delete;

  // Decodes the picture, replacing the frames; `stillOnly` (nonzero)
  // keeps it on its first frame. True when a frame decoded.
  bool Load(const unsigned char* bytes, std::size_t length, int stillOnly) override;
  // Stops the animation and drops the frames.
  void Clear() override;

  // -1 for a side keeps the aspect ratio from the other; both -1 change nothing.
  void SetDisplaySize(std::int32_t width, std::int32_t height);
  void Draw(HDC dc, const RECT& rect);
  // Draws the part of the picture from (sourceX, sourceY) at the
  // rectangle's top-left, as far as both reach; never animates.
  void DrawTile(HDC dc, const RECT& rect, std::int32_t sourceX, std::int32_t sourceY);

  // The timer callback of every animation timer: shows the next frame of
  // the timer's image. An id without an entry does nothing.
  static void AnimationStep(UINT_PTR id);

  bool HasFrames() const { return !m_frames.empty(); }
  std::size_t FrameCount() const { return m_frames.size(); }
  std::size_t CurrentFrame() const { return m_current; }
  const ImageFrame& Frame(std::size_t index) const { return *m_frames[index]; }
  std::int32_t GetNaturalWidth() const { return m_naturalWidth; }
  std::int32_t GetNaturalHeight() const { return m_naturalHeight; }
  std::int32_t GetDisplayWidth() const { return m_displayWidth; }
  std::int32_t GetDisplayHeight() const { return m_displayHeight; }
  double GetScaleX() const { return m_scaleX; }
  double GetScaleY() const { return m_scaleY; }
  bool HasBuffers() const { return m_composite.dc != nullptr; }
  bool IsAnimated() const { return m_frames.size() >= 2 && !m_stillOnly; }

 private:
  struct Buffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
  };

  bool LoadGif(const std::uint8_t* data, std::size_t length);
  // Both buffers at the display size, or neither.
  void MakeBuffers();
  bool MakeBuffer(Buffer& buffer, HDC like);
  void FreeBuffers();
  static void FreeBuffer(Buffer& buffer);
  // Takes pixels from the page budget into `held` (frames or buffers);
  // false when they do not fit. Without a budget everything fits.
  bool TakePixels(std::uint64_t& held, std::uint64_t pixels);
  void GivePixels(std::uint64_t& held, std::uint64_t pixels);
  void DrawCurrentInto(HDC dc);
  void StartTimer(UINT elapse);
  void NextFrame();
  static void TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

  std::int32_t m_naturalWidth = 0;
  std::int32_t m_naturalHeight = 0;
  std::int32_t m_displayWidth = 0;
  std::int32_t m_displayHeight = 0;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  std::vector<std::unique_ptr<ImageFrame>> m_frames;
  std::size_t m_current = 0;
  Buffer m_composite;
  Buffer m_saved;
  ImageOwner* m_owner;
  std::shared_ptr<PictureBudget> m_budget;
  std::uint64_t m_framePixels = 0;
  std::uint64_t m_bufferPixels = 0;
  bool m_drawn = false;
  bool m_clearing = false;
  bool m_stillOnly = false;
};
