// Image boxes on pages: pictures from local files (made by ImageMagick)
// sized by their attributes, the alternative text while a picture is
// missing, bytes that arrive after layout, built-in resources, the
// selection checkerboard, and the image node's pointer to the picture.
#include <gtest/gtest.h>

#include <fstream>

#include "markup/dom/simple_nodes.h"
#include "render/image_box.h"
#include "render/image_object.h"
#include "render/image/tests/tool_pictures.h"
#include "render/tests/render_fixture.h"
#include "testing/temp_device.h"

namespace {

// A folder with a.png (12x8, red left half, blue right half) and a page URL in it.
class PictureFolder {
 public:
  PictureFolder() {
    picture = RunPictureTool({"convert", "-size", "6x8", "xc:#ff0000", "-size", "6x8", "xc:#0000ff", "+append",
                              "png:a.png"},
                             "a.png");
    m_device.WriteHost("/pics/a.png", std::string(picture.begin(), picture.end()));
  }
  PageOptions Options() const {
    PageOptions options;
    options.url = "file:///pics/page.html";
    return options;
  }
  Bytes picture;

 private:
  TempDevice m_device;
};

std::string Page(const std::string& body) {
  return "<html><head><style>body{margin:0;padding:0} p{margin:0}</style></head><body>" + body + "</body></html>";
}

ImageBox* ImageOf(RenderedPage& page, const std::string& id) { return dynamic_cast<ImageBox*>(page.BoxOf(id)); }

std::string SizeOf(ImageBox* box) {
  if (box == nullptr) return "no box";
  const RECT r = box->GetPlacedRect();
  return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::uint32_t PixelAt(RenderedPage& page, int x, int y) {
  const std::vector<std::uint32_t> pixels = page.Pixels();
  return pixels[std::size_t(y) * 240 + std::size_t(x)];
}

TEST(ImageBoxes, LocalPicturesTakeTheirAttributeSizesAndKeepTheAspect) {
  PictureFolder folder;
  RenderedPage page(Page("<p><img id=n src=a.png><img id=w src=a.png width=30><img id=h src=a.png height=4>"
                         "<img id=b src=a.png width=5 height=50></p>"),
                    folder.Options());
  EXPECT_EQ(SizeOf(ImageOf(page, "n")), "12x8") << page.Dump();
  EXPECT_EQ(SizeOf(ImageOf(page, "w")), "30x20");
  EXPECT_EQ(SizeOf(ImageOf(page, "h")), "6x4");
  EXPECT_EQ(SizeOf(ImageOf(page, "b")), "5x50");
  EXPECT_EQ(PixelAt(page, 1, 1), 0xFF0000u);
  EXPECT_EQ(PixelAt(page, 11, 7), 0x0000FFu);
}

TEST(ImageBoxes, MissingPicturesShowTheirAlternativeText) {
  PictureFolder folder;
  RenderedPage page(Page("<p><img id=m src=none.png alt=\"ab\"><img id=r src=\":99\"><img id=z src=\":0\"></p>"),
                    folder.Options());
  // Two characters of the 7x13 test face, and 10 pixels.
  EXPECT_EQ(SizeOf(ImageOf(page, "m")), "24x23");
  for (const char* id : {"r", "z"}) {
    ImageBox* box = ImageOf(page, id);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetImageObject(), nullptr);
    EXPECT_FALSE(box->GetImageObject()->IsLoaded()) << id;
  }
}

TEST(ImageBoxes, DownloadedBytesLoadThePictureAndTheNextLayoutSizesIt) {
  PictureFolder folder;
  RenderedPage page(Page("<p><img id=d src=\"http://example.test/a.png\" alt=\"ab\"></p>"));
  ImageBox* box = ImageOf(page, "d");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->GetImageObject()->GetSource().empty());
  auto* node = static_cast<ImageNode*>(page.Find("d"));
  node->AppendData(folder.picture.data(), folder.picture.size());
  EXPECT_TRUE(box->GetImageObject()->IsLoaded());
  EXPECT_EQ(SizeOf(box), "24x23");
  page.view->Relayout();
  EXPECT_EQ(SizeOf(box), "12x8");
  // Bytes that do not decode leave the picture missing again.
  const unsigned char junk[] = {1, 2, 3, 4};
  node->AppendData(junk, sizeof junk);
  EXPECT_FALSE(box->GetImageObject()->IsLoaded());
}

TEST(ImageBoxes, TheNodeForgetsThePictureWhenItsBoxGoes) {
  PictureFolder folder;
  RenderedPage page(Page("<p><img id=d src=a.png></p>"), folder.Options());
  auto* node = static_cast<ImageNode*>(page.Find("d"));
  node->SetBox(nullptr);
  // Bytes arriving for a node without a box reach no freed object.
  node->AppendData(folder.picture.data(), folder.picture.size());
  page.Show(false);
  ASSERT_NE(ImageOf(page, "d"), nullptr);
  EXPECT_TRUE(ImageOf(page, "d")->GetImageObject()->IsLoaded());
}

TEST(ImageBoxes, ASelectedPictureShowsTheHighlightCheckerboard) {
  PictureFolder folder;
  RenderedPage page(Page("<p><img id=i src=a.png width=24 height=16></p>"), folder.Options());
  EXPECT_EQ(PixelAt(page, 2, 2), 0xFF0000u);
  page.view->SelectRange(POINT{0, 0}, POINT{5, 5});
  ASSERT_TRUE(ImageOf(page, "i")->GetImageObject()->IsSelected());
  EXPECT_FALSE(page.view->UpdateHasSelection());  // pictures are not copied text
  page.view->InvalidateAll();
  const std::vector<std::uint32_t> pixels = page.Pixels();
  const std::uint32_t a = pixels[2 * 240 + 2], b = pixels[2 * 240 + 3];
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == 0xFF0000u || b == 0xFF0000u) << std::hex << a << " " << b;
  page.view->SelectRange(POINT{100, 100}, POINT{120, 120});
  EXPECT_FALSE(ImageOf(page, "i")->GetImageObject()->IsSelected());
}

}  // namespace
