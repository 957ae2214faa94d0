// GIF animations made by gifsicle (its --info as the oracle), stepped
// through the image timer map without sleeping, and the hostile pictures:
// truncated files, a thousand frames on a 4096-pixel screen, an endless
// animation of 10 ms frames, zero and huge sizes, WBMP sizes of ten bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/windows.h"
#include "render/image/animated_image.h"
#include "render/image/gif_frames.h"
#include "render/image/image_owner.h"
#include "render/image/image_timer_map.h"
#include "render/image/picture_format.h"
#include "render/image/tests/tool_pictures.h"

namespace {

class CountingOwner : public ImageOwner {
 public:
  HDC GetOwnerDC() override { return nullptr; }
  void OnFrameChanged() override { ++changes; }
  std::shared_ptr<PictureBudget> GetPictureBudget() override { return nullptr; }
  int changes = 0;
};

// Two frames on a 4x4 screen, red 4x4 then green 2x2; the first frame
// drawn with `disposal`.
Bytes TwoFrames(const std::string& delays0, const std::string& delays1, const std::string& disposal = "none") {
  static const Bytes red = RunPictureTool({"convert", "-size", "4x4", "xc:#ff0000", "gif:red.gif"}, "red.gif");
  static const Bytes green = RunPictureTool({"convert", "-size", "2x2", "xc:#00ff00", "gif:green.gif"}, "green.gif");
  return RunPictureTool({"gifsicle", "--disposal", disposal, "-d", delays0, "red.gif", "-d", delays1, "green.gif",
                         "-o", "anim.gif"},
                        "anim.gif", {{"red.gif", red}, {"green.gif", green}});
}

// The timer of the image now running, and its elapse.
std::pair<UINT_PTR, UINT> RunningTimer(const AnimatedImage& image) {
  const auto entries = ImageTimerMap::Instance().EntriesOf(&image);
  EXPECT_EQ(entries.size(), 1u);
  if (entries.empty()) return {0, 0};
  return {entries[0].first, entries[0].second.elapse};
}

// An owner whose DC is a fresh memory DC, which still holds its one-pixel
// monochrome bitmap.
class FreshDCOwner : public ImageOwner {
 public:
  FreshDCOwner() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~FreshDCOwner() override { DeleteDC(m_dc); }
  HDC GetOwnerDC() override { return m_dc; }
  void OnFrameChanged() override {}
  std::shared_ptr<PictureBudget> GetPictureBudget() override { return nullptr; }

 private:
  HDC m_dc;
};

TEST(Animation, BuffersKeepTheirColoursWhateverTheOwnersDCHolds) {
  FreshDCOwner owner;
  AnimatedImage image(&owner);
  const Bytes anim = TwoFrames("5", "5");
  ASSERT_TRUE(image.Load(anim.data(), anim.size(), 0));
  ASSERT_TRUE(image.HasBuffers());
  Canvas canvas(8, 8, RGB(0, 0, 255));
  image.Draw(canvas.dc(), RECT{2, 2, 6, 6});
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 255));
}

TEST(GifFrames, SplitAgreesWithGifsicleInfo) {
  const Bytes anim = TwoFrames("0", "20", "background");
  ASSERT_FALSE(anim.empty());
  std::string info;
  RunPictureTool({"gifsicle", "--info", "anim.gif"}, "", {{"anim.gif", anim}}, &info);
  GifLayout layout;
  ASSERT_TRUE(SplitGif(anim.data(), anim.size(), picture_limits::kMaxFrames, layout));
  // "* anim.gif 2 images" and "logical screen 4x4".
  const std::size_t images = info.find(" images");
  ASSERT_NE(images, std::string::npos) << info;
  const std::size_t countAt = info.rfind(' ', images - 1) + 1;
  EXPECT_EQ(layout.frames.size(), std::strtoul(info.c_str() + countAt, nullptr, 10));
  const std::size_t screen = info.find("logical screen ");
  ASSERT_NE(screen, std::string::npos) << info;
  char* end = nullptr;
  EXPECT_EQ(layout.screenWidth, std::strtol(info.c_str() + screen + 15, &end, 10));
  EXPECT_EQ(layout.screenHeight, std::strtol(end + 1, nullptr, 10));
  EXPECT_EQ(layout.frames[1].width, 2);
  EXPECT_EQ(layout.frames[1].delay, 20u);
  EXPECT_NE(info.find("disposal background"), std::string::npos) << info;
  EXPECT_EQ(layout.frames[0].disposal, 2);
}

TEST(Animation, SteppedThroughTheTimerMapShowsEachFrameForTheNextFramesDelay) {
  const Bytes anim = TwoFrames("0", "20");
  CountingOwner owner;
  AnimatedImage image(&owner);
  ASSERT_TRUE(image.Load(anim.data(), anim.size(), 0));
  ASSERT_EQ(image.FrameCount(), 2u);
  EXPECT_EQ(image.Frame(0).GetDelay(), 500u);  // a delay of 0 is half a second
  EXPECT_EQ(image.Frame(1).GetDelay(), 200u);
  Canvas canvas(10, 10, RGB(255, 255, 255));
  image.Draw(canvas.dc(), RECT{1, 1, 5, 5});
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  auto [first, elapse0] = RunningTimer(image);
  EXPECT_EQ(elapse0, 0u);  // the first frame gives way at once

  AnimatedImage::AnimationStep(first);
  EXPECT_EQ(image.CurrentFrame(), 1u);
  EXPECT_EQ(owner.changes, 1);
  auto [second, elapse1] = RunningTimer(image);
  EXPECT_EQ(elapse1, 500u);
  image.Draw(canvas.dc(), RECT{1, 1, 5, 5});
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(4, 4), RGB(255, 0, 0));  // the second frame covers 2x2 of the first

  AnimatedImage::AnimationStep(second);
  EXPECT_EQ(image.CurrentFrame(), 0u);
  auto [third, elapse2] = RunningTimer(image);
  EXPECT_EQ(elapse2, 200u);
  // An id of no animation does nothing.
  AnimatedImage::AnimationStep(third + 1000);
  EXPECT_EQ(image.CurrentFrame(), 0u);
}

TEST(Animation, DisposalToBackgroundRestoresThePageBeforeTheNextFrame) {
  const Bytes anim = TwoFrames("10", "10", "background");
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(anim.data(), anim.size(), 0));
  Canvas canvas(10, 10, RGB(0, 0, 255));
  image.Draw(canvas.dc(), RECT{0, 0, 4, 4});
  EXPECT_EQ(canvas.At(3, 3), RGB(255, 0, 0));
  AnimatedImage::AnimationStep(RunningTimer(image).first);
  image.Draw(canvas.dc(), RECT{0, 0, 4, 4});
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 255));  // the page again, not the red frame
}

TEST(Animation, ClearKillsTheTimersAndStillPicturesNeverStartOne) {
  const Bytes anim = TwoFrames("5", "5");
  UINT_PTR id = 0;
  {
    AnimatedImage image(nullptr);
    ASSERT_TRUE(image.Load(anim.data(), anim.size(), 0));
    Canvas canvas(8, 8, RGB(0, 0, 0));
    image.Draw(canvas.dc(), RECT{0, 0, 4, 4});
    id = RunningTimer(image).first;
    image.Clear();
    EXPECT_TRUE(ImageTimerMap::Instance().EntriesOf(&image).empty());
    EXPECT_FALSE(KillTimer(nullptr, id));  // already gone from the platform too
    ASSERT_TRUE(image.Load(anim.data(), anim.size(), 0));
    image.Draw(canvas.dc(), RECT{0, 0, 4, 4});
    id = RunningTimer(image).first;
  }
  EXPECT_EQ(ImageTimerMap::Instance().Size(), 0u);
  EXPECT_FALSE(KillTimer(nullptr, id));

  AnimatedImage still(nullptr);
  ASSERT_TRUE(still.Load(anim.data(), anim.size(), 1));
  EXPECT_EQ(still.FrameCount(), 1u);
  Canvas canvas(8, 8, RGB(0, 0, 0));
  still.Draw(canvas.dc(), RECT{0, 0, 4, 4});
  still.DrawTile(canvas.dc(), RECT{4, 4, 8, 8}, 0, 0);
  EXPECT_TRUE(ImageTimerMap::Instance().EntriesOf(&still).empty());
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0));
}

TEST(Animation, AnEndlessAnimationOfTenMillisecondFramesIsPacedAndEndsWithItsPicture) {
  const Bytes anim = TwoFrames("1", "1");
  const Bytes endless = RunPictureTool({"gifsicle", "--loopcount=forever", "in.gif", "-o", "out.gif"}, "out.gif",
                                       {{"in.gif", anim}});
  auto image = std::make_unique<AnimatedImage>(nullptr);
  ASSERT_TRUE(image->Load(endless.data(), endless.size(), 0));
  Canvas canvas(8, 8, RGB(0, 0, 0));
  image->Draw(canvas.dc(), RECT{0, 0, 4, 4});
  for (int step = 0; step < 50; ++step) {
    auto [id, elapse] = RunningTimer(*image);
    if (step > 0) {
      ASSERT_EQ(elapse, picture_limits::kMinFrameDelay);
    }
    AnimatedImage::AnimationStep(id);
  }
  image.reset();
  EXPECT_EQ(ImageTimerMap::Instance().Size(), 0u);
}

TEST(HostilePictures, TruncatedGifsKeepTheFramesBeforeTheDamage) {
  GifLayout layout;
  const Bytes table = ReadPictureData("truncated_after_colour_table.gif");
  ASSERT_TRUE(SplitGif(table.data(), table.size(), picture_limits::kMaxFrames, layout));
  EXPECT_TRUE(layout.frames.empty());
  AnimatedImage image(nullptr);
  EXPECT_FALSE(image.Load(table.data(), table.size(), 0));
  // The colour table itself cut short.
  EXPECT_FALSE(SplitGif(table.data(), table.size() - 1, picture_limits::kMaxFrames, layout));

  const Bytes anim = TwoFrames("5", "5");
  ASSERT_TRUE(SplitGif(anim.data(), anim.size(), picture_limits::kMaxFrames, layout));
  ASSERT_EQ(layout.frames.size(), 2u);
  const std::size_t secondEnd = layout.frames[1].offset + layout.frames[1].length;
  for (std::size_t cut = layout.frames[1].offset; cut < secondEnd; ++cut) {
    ASSERT_TRUE(SplitGif(anim.data(), cut, picture_limits::kMaxFrames, layout));
    ASSERT_EQ(layout.frames.size(), 1u) << cut;
    ASSERT_TRUE(image.Load(anim.data(), cut, 0));
    EXPECT_EQ(image.FrameCount(), 1u);
  }
}

TEST(HostilePictures, AThousandFramesOnA4096Screen) {
  const Bytes bomb = ReadPictureData("thousand_frames_4096.gif");
  GifLayout layout;
  ASSERT_TRUE(SplitGif(bomb.data(), bomb.size(), picture_limits::kMaxFrames, layout));
  EXPECT_EQ(layout.frames.size(), 1000u);
  // Each frame decodes on the whole 4096x4096 screen: only as many frames
  // as the decoded-pixel bound holds are kept, and no buffer of that size
  // is made.
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(bomb.data(), bomb.size(), 0));
  EXPECT_EQ(image.FrameCount(), picture_limits::kMaxDecodedPixels / (4096u * 4096u));
  EXPECT_FALSE(image.HasBuffers());
  Canvas canvas(16, 16, RGB(0, 0, 255));
  image.Draw(canvas.dc(), RECT{0, 0, 16, 16});
  EXPECT_TRUE(ImageTimerMap::Instance().EntriesOf(&image).empty());
  // The frame count is bounded too.
  ASSERT_TRUE(SplitGif(bomb.data(), bomb.size(), 10, layout));
  EXPECT_EQ(layout.frames.size(), 10u);
}

TEST(HostilePictures, FramesPastTheFrameLimitAreLeftOut) {
  // The committed thousand-frame file's frame, on a 1x1 screen, 1100 times.
  const Bytes bomb = ReadPictureData("thousand_frames_4096.gif");
  GifLayout layout;
  ASSERT_TRUE(SplitGif(bomb.data(), bomb.size(), picture_limits::kMaxFrames, layout));
  const GifFrameSpan& frame = layout.frames[0];
  Bytes many(bomb.begin(), bomb.begin() + std::ptrdiff_t(layout.headerLength));
  many[6] = many[8] = 1;
  many[7] = many[9] = 0;
  for (int i = 0; i < 1100; ++i)
    many.insert(many.end(), bomb.begin() + std::ptrdiff_t(frame.offset), bomb.begin() + std::ptrdiff_t(frame.offset + frame.length));
  many.push_back(0x3B);
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(many.data(), many.size(), 0));
  EXPECT_EQ(image.FrameCount(), picture_limits::kMaxFrames);
}

TEST(HostilePictures, ZeroAndHugeSizesDrawNothingOrDrawStraight) {
  for (const char* name : {"zero_size.gif", "zero_size.wbmp", "ten_byte_sizes.wbmp"}) {
    const Bytes bytes = ReadPictureData(name);
    AnimatedImage image(nullptr);
    EXPECT_FALSE(image.Load(bytes.data(), bytes.size(), 0)) << name;
    image.SetDisplaySize(-1, 20);
    Canvas canvas(8, 8, RGB(0, 0, 255));
    image.Draw(canvas.dc(), RECT{0, 0, 8, 8});
    image.DrawTile(canvas.dc(), RECT{0, 0, 8, 8}, 0, 0);
    EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 255)) << name;
  }
  const Bytes wide = {0, 0, 0xC0, 0x01, 2, 0xFF, 0xFF};  // 8193 pixels wide: past the platform's limit
  AnimatedImage refused(nullptr);
  EXPECT_FALSE(refused.Load(wide.data(), wide.size(), 0));

  const Bytes anim = TwoFrames("5", "5");
  AnimatedImage image(nullptr);
  ASSERT_TRUE(image.Load(anim.data(), anim.size(), 0));
  image.SetDisplaySize(100000, -1);
  EXPECT_EQ(image.GetDisplayHeight(), 100000);
  EXPECT_FALSE(image.HasBuffers());
  Canvas canvas(8, 8, RGB(0, 0, 255));
  image.Draw(canvas.dc(), RECT{-5, -5, 0, 0});
  EXPECT_EQ(canvas.At(7, 7), RGB(255, 0, 0));  // drawn straight, stretched
  EXPECT_TRUE(ImageTimerMap::Instance().EntriesOf(&image).empty());
  image.SetDisplaySize(-40, -1);
  EXPECT_EQ(image.GetDisplayWidth(), 0);
  EXPECT_EQ(image.GetDisplayHeight(), 0);
  image.SetDisplaySize(2000000000, 2000000000);
  EXPECT_FALSE(image.HasBuffers());
  image.SetDisplaySize(6, -1);
  EXPECT_TRUE(image.HasBuffers());
  EXPECT_DOUBLE_EQ(image.GetScaleX(), 1.5);
}

}  // namespace
