// The pictures of one page draw on one budget of decoded pixels: frames,
// animation frames and drawing buffers count; a picture past it does not
// load, an animation keeps only the frames that fit, and pictures give
// their pixels back when they go.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/image/animated_image.h"
#include "render/image/image_owner.h"
#include "render/image/tests/tool_pictures.h"

namespace {

class PageOwner : public ImageOwner {
 public:
  HDC GetOwnerDC() override { return nullptr; }
  void OnFrameChanged() override {}
  std::shared_ptr<PictureBudget> GetPictureBudget() override { return budget; }
  std::shared_ptr<PictureBudget> budget = std::make_shared<PictureBudget>();
};

// Sixteen million pixels in a couple of kilobytes.
const Bytes& HugePng() {
  static const Bytes png = RunPictureTool({"sh", "-c", "ppmmake rgb:30/60/90 4096 4096 | pnmtopng > huge.png"},
                                          "huge.png");
  return png;
}

constexpr std::uint64_t kHugePixels = 4096ull * 4096ull;

TEST(PictureBudgetTest, PicturesPastThePagesBudgetDoNotLoadUntilOthersGo) {
  PageOwner page;
  std::vector<std::unique_ptr<AnimatedImage>> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(std::make_unique<AnimatedImage>(&page));
    EXPECT_EQ(pictures.back()->Load(HugePng().data(), HugePng().size(), 0), i < 4) << i;
  }
  EXPECT_EQ(page.budget->Used(), 4 * kHugePixels);
  // A picture of a page that went gives its pixels back.
  pictures.erase(pictures.begin());
  EXPECT_EQ(page.budget->Used(), 3 * kHugePixels);
  EXPECT_TRUE(pictures.back()->Load(HugePng().data(), HugePng().size(), 0));
  pictures.clear();
  EXPECT_EQ(page.budget->Used(), 0u);
}

TEST(PictureBudgetTest, AnimationFramesAndBuffersCount) {
  PageOwner page;
  std::vector<std::unique_ptr<AnimatedImage>> pictures;
  for (int i = 0; i < 3; ++i) {
    pictures.push_back(std::make_unique<AnimatedImage>(&page));
    ASSERT_TRUE(pictures.back()->Load(HugePng().data(), HugePng().size(), 0));
  }
  // Left: seven frames of a megapixel, and no room for the two buffers.
  const Bytes still = RunPictureTool({"sh", "-c", "ppmmake red 3000 3000 | pnmtopng > still.png"}, "still.png");
  pictures.push_back(std::make_unique<AnimatedImage>(&page));
  ASSERT_TRUE(pictures.back()->Load(still.data(), still.size(), 0));
  const Bytes frames = RunPictureTool({"convert", "-size", "1024x1024", "xc:red", "xc:green", "xc:blue", "xc:red",
                                       "xc:green", "xc:blue", "xc:red", "xc:green", "xc:blue", "xc:white", "anim.gif"},
                                      "anim.gif");
  AnimatedImage animation(&page);
  ASSERT_TRUE(animation.Load(frames.data(), frames.size(), 0));
  EXPECT_EQ(animation.FrameCount(), 7u);
  EXPECT_FALSE(animation.HasBuffers());
  EXPECT_LE(page.budget->Used(), PictureBudget::kPagePixels);
  // Room again: the same animation loads whole, with its buffers.
  pictures.clear();
  ASSERT_TRUE(animation.Load(frames.data(), frames.size(), 0));
  EXPECT_EQ(animation.FrameCount(), 10u);
  EXPECT_TRUE(animation.HasBuffers());
  EXPECT_EQ(page.budget->Used(), 12u * 1024 * 1024);
}

}  // namespace
