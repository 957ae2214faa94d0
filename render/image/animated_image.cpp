#include "render/image/animated_image.h"

#include <algorithm>
#include <limits>

#include "platform/ui/windows.h"
#include "render/image/gif_frames.h"
#include "render/image/image_owner.h"
#include "render/image/image_timer_map.h"
#include "render/image/imaging_decoder.h"
#include "render/image/picture_format.h"
#include "render/image/wbmp_decoder.h"
#include "render/image/wbmp_header.h"

namespace {

constexpr std::uint8_t kRestoreBackground = 2;
constexpr std::uint32_t kDefaultDelay = 500;

std::int32_t ClampToSize(double value) {
  if (!(value > 0)) return 0;
  if (value >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// The rectangle of the display size at a page point, its edges saturated.
RECT Placed(const RECT& at, std::int32_t width, std::int32_t height) {
  auto edge = [](std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
  };
  return RECT{at.left, at.top, edge(std::int64_t(at.left) + width), edge(std::int64_t(at.top) + height)};
}

// The pixels a single-frame picture takes once decoded, from its header.
std::uint64_t StillPixels(PictureFormat format, const std::uint8_t* bytes, std::size_t length) {
  if (format != PictureFormat::kWbmp) return ImagingDecoder::PixelsOf(bytes, length);
  WbmpHeader header;
  return ReadWbmpHeader(bytes, length, header) ? std::uint64_t(header.width) * header.height : 0;
}

}  // namespace

AnimatedImage::AnimatedImage(ImageOwner* owner)
    : m_owner(owner), m_budget(owner != nullptr ? owner->GetPictureBudget() : nullptr) {}

AnimatedImage::~AnimatedImage() {
  Clear();
  FreeBuffers();
}

bool AnimatedImage::TakePixels(std::uint64_t& held, std::uint64_t pixels) {
  if (m_budget != nullptr && !m_budget->Take(pixels)) return false;
  held += pixels;
  return true;
}

void AnimatedImage::GivePixels(std::uint64_t& held, std::uint64_t pixels) {
  if (m_budget != nullptr) m_budget->Give(pixels);
  held -= pixels;
}

bool AnimatedImage::Load(const unsigned char* bytes, std::size_t length, int stillOnly) {
  m_drawn = false;
  m_stillOnly = stillOnly != 0;
  Clear();
  std::unique_ptr<ImageFrame> frame;
  const PictureFormat format = SniffPictureFormat(bytes, length);
  switch (format) {
    case PictureFormat::kPng:
    case PictureFormat::kJpeg:
    case PictureFormat::kBmp:
      frame = std::make_unique<ImagingDecoder>();
      break;
    case PictureFormat::kWbmp:
      frame = std::make_unique<WbmpDecoder>();
      break;
    case PictureFormat::kGif:
      if (!LoadGif(bytes, length)) return false;
      break;
    case PictureFormat::kUnknown:
      return false;
  }
  if (frame != nullptr) {
    // Counted before any pixel is decoded.
    if (!TakePixels(m_framePixels, StillPixels(format, bytes, length))) return false;
    if (!frame->Decode(bytes, length)) {
      Clear();
      return false;
    }
    m_naturalWidth = frame->GetPictureWidth();
    m_naturalHeight = frame->GetPictureHeight();
    m_frames.push_back(std::move(frame));
  }
  // A picture without area divides and tiles nothing: it does not load.
  if (m_naturalWidth <= 0 || m_naturalHeight <= 0) {
    Clear();
    return false;
  }
  m_displayWidth = m_naturalWidth;
  m_displayHeight = m_naturalHeight;
  m_scaleX = m_scaleY = 1.0;
  MakeBuffers();
  return true;
}

bool AnimatedImage::LoadGif(const std::uint8_t* data, std::size_t length) {
  GifLayout layout;
  if (!SplitGif(data, length, picture_limits::kMaxFrames, layout)) return false;
  const std::uint64_t screen = std::uint64_t(layout.screenWidth) * layout.screenHeight;
  if (screen == 0) return false;
  std::vector<std::uint8_t> single;
  for (const GifFrameSpan& span : layout.frames) {
    // Every frame decodes on the whole logical screen.
    if ((m_frames.size() + 1) * screen > picture_limits::kMaxDecodedPixels) break;
    // Frames past the page's budget are left out, as those past the picture's.
    if (!TakePixels(m_framePixels, screen)) break;
    BuildFrameGif(data, layout, span, single);
    auto frame = std::make_unique<ImagingDecoder>();
    if (!frame->Decode(single.data(), single.size())) {
      GivePixels(m_framePixels, screen);
      continue;
    }
    const std::uint32_t delay =
        span.delay == 0 ? kDefaultDelay : std::max(span.delay * 10u, picture_limits::kMinFrameDelay);
    frame->SetTiming(delay, span.disposal);
    m_frames.push_back(std::move(frame));
    // A still picture shows its first frame only: the others are not decoded.
    if (m_stillOnly) break;
  }
  if (m_frames.empty()) return false;
  m_naturalWidth = layout.screenWidth;
  m_naturalHeight = layout.screenHeight;
  return true;
}

void AnimatedImage::Clear() {
  m_clearing = true;
  for (UINT_PTR id : ImageTimerMap::Instance().RemoveAll(this)) KillTimer(nullptr, id);
  m_frames.clear();
  GivePixels(m_framePixels, m_framePixels);
  m_current = 0;
  m_clearing = false;
}

void AnimatedImage::SetDisplaySize(std::int32_t width, std::int32_t height) {
  if (width == -1 && height == -1) return;
  if (m_naturalWidth <= 0 || m_naturalHeight <= 0) return;
  if (width == -1) width = ClampToSize(double(m_naturalWidth) * height / m_naturalHeight);
  if (height == -1) height = ClampToSize(double(m_naturalHeight) * width / m_naturalWidth);
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != m_displayWidth || height != m_displayHeight) {
    m_displayWidth = width;
    m_displayHeight = height;
    MakeBuffers();
  }
  m_scaleX = double(width) / m_naturalWidth;
  m_scaleY = double(height) / m_naturalHeight;
}

void AnimatedImage::MakeBuffers() {
  FreeBuffers();
  if (m_displayWidth <= 0 || m_displayHeight <= 0) return;
  const std::uint64_t area = std::uint64_t(m_displayWidth) * std::uint64_t(m_displayHeight);
  if (area > picture_limits::kMaxCompositePixels) return;
  if (!TakePixels(m_bufferPixels, 2 * area)) return;
  HDC like = m_owner != nullptr ? m_owner->GetOwnerDC() : nullptr;
  if (!MakeBuffer(m_composite, like) || !MakeBuffer(m_saved, like)) FreeBuffers();
}

void AnimatedImage::FreeBuffers() {
  FreeBuffer(m_composite);
  FreeBuffer(m_saved);
  GivePixels(m_bufferPixels, m_bufferPixels);
}

bool AnimatedImage::MakeBuffer(Buffer& buffer, HDC like) {
  buffer.dc = CreateCompatibleDC(like);
  // Always 32 bits: a bitmap compatible with a memory DC that still holds
  // its first one-pixel bitmap would be monochrome.
  buffer.bitmap = CreateBitmap(m_displayWidth, m_displayHeight, 1, 32, nullptr);
  if (buffer.dc == nullptr || buffer.bitmap == nullptr) return false;
  buffer.previous = SelectObject(buffer.dc, buffer.bitmap);
  return true;
}

void AnimatedImage::FreeBuffer(Buffer& buffer) {
  if (buffer.dc != nullptr && buffer.previous != nullptr) SelectObject(buffer.dc, buffer.previous);
  if (buffer.bitmap != nullptr) DeleteObject(buffer.bitmap);
  if (buffer.dc != nullptr) DeleteDC(buffer.dc);
  buffer = Buffer();
}

void AnimatedImage::DrawCurrentInto(HDC dc) {
  m_frames[m_current]->Draw(dc, RECT{0, 0, m_displayWidth, m_displayHeight});
}

void AnimatedImage::Draw(HDC dc, const RECT& rect) {
  if (m_frames.empty()) return;
  const std::int32_t w = m_displayWidth, h = m_displayHeight;
  if (w <= 0 || h <= 0) return;
  if (!HasBuffers()) {
    m_frames[m_current]->Draw(dc, Placed(rect, w, h));
    m_drawn = true;
    return;
  }
  BitBlt(m_saved.dc, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
  const bool animated = IsAnimated();
  if (!(animated && m_drawn)) {
    BitBlt(m_composite.dc, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
    DrawCurrentInto(m_composite.dc);
  }
  if (!m_drawn && animated) StartTimer(0);
  m_drawn = true;
  BitBlt(dc, rect.left, rect.top, w, h, m_composite.dc, 0, 0, SRCCOPY);
}

void AnimatedImage::DrawTile(HDC dc, const RECT& rect, std::int32_t sourceX, std::int32_t sourceY) {
  if (m_frames.empty()) return;
  const std::int32_t w = m_displayWidth, h = m_displayHeight;
  if (w <= 0 || h <= 0 || sourceX < 0 || sourceY < 0 || sourceX >= w || sourceY >= h) return;
  const std::int64_t width = std::min<std::int64_t>(std::int64_t(rect.right) - rect.left, w - sourceX);
  const std::int64_t height = std::min<std::int64_t>(std::int64_t(rect.bottom) - rect.top, h - sourceY);
  if (width <= 0 || height <= 0) return;
  if (!HasBuffers()) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rect.left, rect.top, rect.left + int(width), rect.top + int(height));
    const RECT origin{static_cast<LONG>(rect.left - sourceX), static_cast<LONG>(rect.top - sourceY), 0, 0};
    m_frames[m_current]->Draw(dc, Placed(origin, w, h));
    RestoreDC(dc, saved);
  } else {
    if (!m_drawn) {
      BitBlt(m_composite.dc, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
      DrawCurrentInto(m_composite.dc);
    }
    BitBlt(dc, rect.left, rect.top, int(width), int(height), m_composite.dc, sourceX, sourceY, SRCCOPY);
  }
  m_drawn = true;
}

void AnimatedImage::StartTimer(UINT elapse) {
  const UINT_PTR id = SetTimer(nullptr, 0, elapse, &AnimatedImage::TimerProc);
  if (id != 0) ImageTimerMap::Instance().Add(id, this, elapse);
}

void AnimatedImage::TimerProc(HWND, UINT, UINT_PTR id, DWORD) { AnimationStep(id); }

void AnimatedImage::AnimationStep(UINT_PTR id) {
  AnimatedImage* image = ImageTimerMap::Instance().Take(id);
  if (image == nullptr) return;
  KillTimer(nullptr, id);
  image->NextFrame();
}

void AnimatedImage::NextFrame() {
  if (m_clearing || m_frames.empty() || !HasBuffers()) return;
  if (m_frames[m_current]->GetDisposal() == kRestoreBackground)
    BitBlt(m_composite.dc, 0, 0, m_displayWidth, m_displayHeight, m_saved.dc, 0, 0, SRCCOPY);
  m_current = (m_current + 1) % m_frames.size();
  DrawCurrentInto(m_composite.dc);
  if (m_owner != nullptr) m_owner->OnFrameChanged();
  StartTimer(m_frames[(m_current + 1) % m_frames.size()]->GetDelay());
}
