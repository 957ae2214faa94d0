// Boxes with the same margins, borders and paddings hold one value between
// them; a value goes once no box holds it, however often pages are laid out.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "render/box_spacing.h"
#include "render/render_box.h"
#include "render/tests/render_fixture.h"

namespace {

TEST(BoxSpacing, EqualValuesAreHeldOnceAndGoWithTheirLastHolder) {
  const std::size_t before = SharedSpacing::DistinctValues();
  const BoxSpacing margins{{1, 2, 3, 4}, {}, {}};
  const BoxSpacing padded{{1, 2, 3, 4}, {}, {0, 0, 0, 5}};
  {
    SharedSpacing a, b, c;
    EXPECT_TRUE(a.Get().IsZero());
    a.Set(margins);
    b.Set(margins);
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_EQ(SharedSpacing::DistinctValues(), before + 1);
    c.Set(padded);
    EXPECT_EQ(c.Get(), padded);
    EXPECT_EQ(SharedSpacing::DistinctValues(), before + 2);
    a.Set(padded);
    b.Set(BoxSpacing{});
    EXPECT_TRUE(b.Get().IsZero());
    EXPECT_EQ(a.Get(), padded);
    EXPECT_EQ(SharedSpacing::DistinctValues(), before + 1);
  }
  EXPECT_EQ(SharedSpacing::DistinctValues(), before);
  {
    // A value shared from another holder stays while either holds it.
    SharedSpacing first, second, none;
    first.Set(padded);
    second.Share(first);
    EXPECT_EQ(&second.Get(), &first.Get());
    first.Set(BoxSpacing{});
    EXPECT_EQ(second.Get(), padded);
    EXPECT_EQ(SharedSpacing::DistinctValues(), before + 1);
    second.Share(none);
    EXPECT_TRUE(second.Get().IsZero());
    EXPECT_EQ(SharedSpacing::DistinctValues(), before);
    second.Set(margins);
    first.Share(second);
    first.Share(second);
  }
  EXPECT_EQ(SharedSpacing::DistinctValues(), before);
}

// Pages laid out on several threads at once take and let go the same few
// values: a value let go by its last holder on one thread while another
// takes it again is neither lost nor kept, nor read once it is gone.
TEST(BoxSpacing, ValuesTakenAndLetGoOnManyThreadsAtOnceEndHeldByNone) {
  const std::size_t before = SharedSpacing::DistinctValues();
  auto churn = [](int seed) {
    const BoxSpacing values[] = {{{1, 0, 0, 0}, {}, {}}, {{0, 2, 0, 0}, {}, {}}, {{}, {}, {0, 0, 3, 0}}};
    SharedSpacing boxes[8];
    unsigned state = static_cast<unsigned>(seed);
    for (int step = 0; step < 200000; ++step) {
      state = state * 1103515245u + 12345u;
      SharedSpacing& box = boxes[(state >> 8) % 8];
      switch ((state >> 16) % 3) {
        case 0:
          box.Set(values[(state >> 20) % 3]);
          break;
        case 1:
          box.Share(boxes[(state >> 24) % 8]);
          break;
        default:
          box.Set(BoxSpacing{});
          break;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int seed = 1; seed <= 4; ++seed) threads.emplace_back(churn, seed);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(SharedSpacing::DistinctValues(), before);
}

TEST(BoxSpacing, APageOfManyBoxesHoldsAFewValuesAndRelayoutsDoNotAddUp) {
  const std::size_t before = SharedSpacing::DistinctValues();
  std::string body;
  for (int i = 0; i < 500; ++i) {
    body += "<div class=\"item\"><h3>Section " + std::to_string(i) + "</h3><p id=\"p" + std::to_string(i) +
            "\">Words</p></div>";
  }
  {
    RenderedPage page("<html><head><style>.item { border-bottom: 1px solid #ccc; margin: 4px 0 } "
                      "p { margin: 5% 2px }</style></head><body>" +
                      body + "</body></html>");
    const std::size_t shown = SharedSpacing::DistinctValues();
    EXPECT_GT(shown, before);
    EXPECT_LT(shown, before + 20);
    const RenderBox* first = page.BoxOf("p0");
    const RenderBox* last = page.BoxOf("p499");
    ASSERT_TRUE(first != nullptr && last != nullptr);
    EXPECT_FALSE(first->GetMargin().IsZero());
    EXPECT_EQ(&first->GetMargin(), &last->GetMargin());
    for (int i = 0; i < 10; ++i) page.Show(i % 2 == 0);
    EXPECT_EQ(SharedSpacing::DistinctValues(), shown);
  }
  EXPECT_EQ(SharedSpacing::DistinctValues(), before);
}

// Boxes of one style share its spacing; what is a share of the view's width
// follows the width of each layout.
TEST(BoxSpacing, BoxesOfOneStyleHoldItsSpacingAndShareOfTheWidthOfEachLayout) {
  RenderedPage page(
      "<html><head><style>.share { padding-left: 10% } .fixed { padding-left: 7px; border-left: 2px solid }"
      "</style></head><body><div><p class=\"share\" id=\"a\">x</p><p class=\"fixed\" id=\"c\">x</p></div>"
      "<table><tr><td><p class=\"share\" id=\"b\">x</p><p class=\"fixed\" id=\"d\">x</p></td></tr></table>"
      "</body></html>");
  auto spacing = [&](const char* id) {
    const RenderBox* box = page.BoxOf(id);
    return box != nullptr ? std::to_string(box->GetPadding().left) + "/" + std::to_string(box->GetBorder().left) : "none";
  };
  for (const int width : {240, 320, 180}) {
    page.view->SetViewSize(width, 320);
    page.Show(true);
    const std::string share = std::to_string(width / 10) + "/0";
    EXPECT_EQ(spacing("a"), share) << width;
    EXPECT_EQ(spacing("b"), share) << width;
    EXPECT_EQ(spacing("c"), "7/2") << width;
    EXPECT_EQ(spacing("d"), "7/2") << width;
  }
}

}  // namespace
