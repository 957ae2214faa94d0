/*
 * Checks that a style picks a property's current value from layers keyed by state masks, and that
 * single CSS values convert, copy and are destroyed as expected. The layered tests share a fixture
 * whose style holds pointers to the fixture's own values, so they compare addresses: an equal
 * colour in another object would not pass. The conversion tests use no fixture, but the CSS
 * resolution they set is global and has to be put back.
 */
#include "style/computed_style.h"

#include <gtest/gtest.h>

namespace {

class LayeredStyle : public testing::Test {
 protected:
  // color set in the layers 0, 4 and 16; display only in the base layer.
  void SetUp() override {
    style.SetLayerValue(kDisplay, &base, 0);
    style.SetLayerValue(kColor, &base, 0);
    style.SetLayerValue(kColor, &link, StyleState::kLink);
    style.SetLayerValue(kColor, &focus, StyleState::kFocus);
    // The mask joins the link bit to the unknown bit, so turning on link alone does not satisfy
    // it.
    style.SetLayerValue(kColor, &unknown, StyleState::kLink | StyleState::kUnknown);
  }
  CssValue base = CssValue::Integer(CssKind::kColor, 0x000000);
  CssValue link = CssValue::Integer(CssKind::kColor, 0x0000FF);
  CssValue visited = CssValue::Integer(CssKind::kColor, 0x800080);
  CssValue focus = CssValue::Integer(CssKind::kColor, 0xFFFFFF);
  CssValue unknown = CssValue::Integer(CssKind::kColor, 0xFF0000);
  // Declared after the values because members are destroyed in reverse order: the style goes
  // before the objects its layers point to.
  ComputedStyle style;
};

TEST_F(LayeredStyle, StatesSwitchLayersInMaskOrder) {
  EXPECT_EQ(style.GetValue(kColor), &base);
  style.AddState(StyleState::kLink);
  EXPECT_EQ(style.GetValue(kColor), &link);
  style.AddState(StyleState::kFocus);
  EXPECT_EQ(style.GetValue(kColor), &focus);
  style.RemoveState(StyleState::kFocus);
  // With focus gone the next matching layer, link, takes over rather than the base.
  EXPECT_EQ(style.GetValue(kColor), &link);
  EXPECT_EQ(style.GetValue(kDisplay), &base);
  style.RemoveState(StyleState::kLink);
  EXPECT_EQ(style.GetValue(kColor), &base);
}

TEST_F(LayeredStyle, LinkAndVisitedExcludeEachOther) {
  style.SetLayerValue(kColor, &visited, StyleState::kVisited);
  style.AddState(StyleState::kLink);
  // Adding visited clears the link bit, and adding link below clears visited again.
  style.AddState(StyleState::kVisited);
  EXPECT_EQ(style.GetActiveMask(), StyleState::kVisited);
  EXPECT_EQ(style.GetValue(kColor), &visited);
  style.AddState(StyleState::kLink);
  EXPECT_EQ(style.GetActiveMask(), StyleState::kLink);
  EXPECT_EQ(style.GetValue(kColor), &link);
}

TEST_F(LayeredStyle, RepeatedOrMissingStatesChangeNothing) {
  style.AddState(StyleState::kLink);
  style.AddState(StyleState::kLink);
  style.RemoveState(StyleState::kFocus);
  EXPECT_EQ(style.GetActiveMask(), StyleState::kLink);
  EXPECT_EQ(style.GetValue(kColor), &link);
  EXPECT_EQ(style.GetLayerValue(kColor, StyleState::kFocus), &focus);
  // GetLayerValue looks in the asked layer alone: display has a base value, yet the focus layer
  // answers null.
  EXPECT_EQ(style.GetLayerValue(kDisplay, StyleState::kFocus), nullptr);
  EXPECT_EQ(style.GetLayerValue(kColor, StyleState::kActive), nullptr);
}

TEST_F(LayeredStyle, UnknownPseudoClassLayerNeverApplies) {
  for (std::uint32_t bit : {StyleState::kLink, StyleState::kFocus, StyleState::kHover, StyleState::kActive}) {
    style.AddState(bit);
    EXPECT_NE(style.GetValue(kColor), &unknown);
  }
}

TEST_F(LayeredStyle, SettingAnActiveLayerUpdatesTheCurrentValue) {
  style.AddState(StyleState::kFocus);
  CssValue other = CssValue::Integer(CssKind::kColor, 0x123456);
  style.SetLayerValue(kColor, &other, 0);  // a higher layer still wins
  EXPECT_EQ(style.GetValue(kColor), &focus);
  // Replacing the value in a layer that is already active must show at once, with no state added
  // or removed.
  style.SetLayerValue(kColor, &other, StyleState::kFocus);
  EXPECT_EQ(style.GetValue(kColor), &other);
}

struct PixelCase {
  CssValue value;
  int dpi;
  int pixels;
};

TEST(CssValueConversion, ToPixels) {
  // Points scale by dpi / 72, so 12pt at 96 gives 16. Fractions are cut toward zero: 10mm is 37.8
  // and gives 37, -1.5px gives -1. Plain integers ignore the resolution, and results outside the
  // int range stop at its ends.
  const PixelCase cases[] = {
      {CssValue::Number(CssKind::kPt, 12), 96, 16},   {CssValue::Number(CssKind::kIn, 1), 96, 96},
      {CssValue::Number(CssKind::kCm, 2.54), 96, 96}, {CssValue::Number(CssKind::kEm, 1), 96, 13},
      {CssValue::Number(CssKind::kMm, 10), 96, 37},   {CssValue::Integer(CssKind::kInteger, 3), 96, 3},
      {CssValue::Integer(CssKind::kInteger, 3), 300, 3}, {CssValue::Number(CssKind::kPx, -1.5), 96, -1},
      {CssValue::Number(CssKind::kEx, 3), 72, 15},    {CssValue::Number(CssKind::kPc, 1), 72, 12},
      {CssValue::Number(CssKind::kPercentage, 50), 96, 50},
      {CssValue::Number(CssKind::kIn, 1e12), 96, 2147483647},
      {CssValue::Number(CssKind::kIn, -1e12), 96, -2147483647 - 1},
  };
  for (const PixelCase& c : cases) EXPECT_EQ(c.value.ToPixels(c.dpi), c.pixels) << c.value.m_kind;
}

TEST(CssValueConversion, ResolutionOfZeroOrBelowFallsBackTo96) {
  SetCssDpi(0);
  EXPECT_EQ(GetCssDpi(), 96);
  SetCssDpi(-5);
  EXPECT_EQ(GetCssDpi(), 96);
  SetCssDpi(120);
  EXPECT_EQ(GetCssDpi(), 120);
  // The resolution outlives this test, so later ones would otherwise convert at 120.
  SetCssDpi(96);
}

TEST(CssValueConversion, ToPoints) {
  EXPECT_DOUBLE_EQ(CssValue::Number(CssKind::kPx, 12).ToPoints(96), 9);
  EXPECT_DOUBLE_EQ(CssValue::Number(CssKind::kIn, 1).ToPoints(96), 72);
  EXPECT_DOUBLE_EQ(CssValue::Number(CssKind::kPc, 2).ToPoints(96), 24);
  EXPECT_DOUBLE_EQ(CssValue::Number(CssKind::kPt, 7).ToPoints(96), 7);
  EXPECT_DOUBLE_EQ(CssValue::Integer(CssKind::kInteger, 5).ToPoints(96), 5);
}

TEST(CssValueList, CopyAndDestroyLongListsWithoutRecursion) {
  CssValue head = CssValue::Integer(CssKind::kInteger, 0);
  CssValue* tail = &head;
  // Each node owns the next, so a destructor or copy that recursed would need one stack frame per
  // node, 300000 deep.
  for (int i = 1; i < 300000; ++i) {
    tail->m_next = std::make_unique<CssValue>(CssValue::Integer(CssKind::kInteger, i));
    tail = tail->m_next.get();
  }
  CssValue copy(head);
  int count = 0;
  for (const CssValue* v = &copy; v; v = v->m_next.get()) ASSERT_EQ(v->m_int, count++);
  EXPECT_EQ(count, 300000);
}

}  // namespace
