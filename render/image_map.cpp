/*
 * Turns the links of an image map into regions that can be hit, focused and outlined. Build walks
 * the map's nodes and MakeArea parses each shape into picture coordinates, which stay unchanged
 * afterwards. The box's placed position is added on each query, so areas follow the box when it
 * moves. The map owns the areas, while the focus manager and m_focused hold raw pointers to them,
 * which Clear must drop before the areas are destroyed.
 */
#include "render/image_map.h"

#include <algorithm>
#include <limits>

#include "markup/dom/anchor_node.h"
#include "markup/dom/focus_manager.h"
#include "render/document_view.h"
#include "render/image_box.h"
#include "render/paint/text_painter.h"
#include "render/style_values.h"
#include "render/view_controller.h"
#include "style/computed_style.h"

namespace {

constexpr int kBorderDashed = 3;

// Clamps instead of wrapping: 2147483646 + 100 becomes 2147483647.
std::int32_t Saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// The shape returned for an unknown word is only a placeholder, so the caller must test `known`
// first.
AreaShape ShapeOf(WideStringView text, bool& known) {
  known = true;
  if (platform::EqualsNoCase16(text, u"rect")) return kShapeRect;
  if (platform::EqualsNoCase16(text, u"circle")) return kShapeCircle;
  if (platform::EqualsNoCase16(text, u"poly")) return kShapePoly;
  if (platform::EqualsNoCase16(text, u"default")) return kShapeDefault;
  known = false;
  return kShapeDefault;
}

// The node may have no computed style of its own, so the nearest ancestor with one supplies it;
// null when none has.
const ComputedStyle* StyleOf(Node& node) {
  for (StyleNode* at = &node; at != nullptr; at = at->GetParent()) {
    if (const ComputedStyle* style = at->GetComputedStyle()) return style;
  }
  return nullptr;
}

}  // namespace

// On failure neither the cursor nor the number changes. What follows the digits is skipped up to
// the comma, so "12.5, 7" yields 12 and then 7.
bool ParseCoordinate(const char16_t*& cursor, const char16_t* end, std::int32_t& number) {
  if (cursor == nullptr || cursor >= end) return false;
  const char16_t* at = cursor;
  while (at < end && platform::IsSpace16(*at)) ++at;
  bool negative = false;
  if (at < end && (*at == u'+' || *at == u'-')) negative = *at++ == u'-';
  std::int64_t value = 0;
  bool digits = false;
  for (; at < end && *at >= u'0' && *at <= u'9'; ++at) {
    digits = true;
    // Capping at 2^32 keeps a long run of digits from overflowing 64 bits, yet stays far enough
    // out for the range check below to refuse it.
    value = std::min<std::int64_t>(value * 10 + (*at - u'0'), std::int64_t(1) << 32);
  }
  if (negative) value = -value;
  if (!digits || value <= std::numeric_limits<std::int32_t>::min() || value >= std::numeric_limits<std::int32_t>::max())
    return false;
  while (at < end && *at != u',') ++at;
  // After the last number the cursor rests on the end, which makes the next call return false.
  cursor = at < end ? at + 1 : end;
  number = static_cast<std::int32_t>(value);
  return true;
}

bool MapAreaItem::Execute(int) {
  m_map.GetView().GetController().ActivateElement(&m_node, 0);
  return true;
}

POINT ImageMapArea::Origin() const {
  const RECT placed = m_map.GetBox().GetPlacedRect();
  return POINT{placed.left, placed.top};
}

// Also refreshes m_lastRect, which Focus and ShowFocus read, so it has to run before them whenever
// the box may have moved.
FocusRect ImageMapArea::GetRect() {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  switch (m_shape) {
    case kShapeDefault:
    case kShapeRect:
      left = m_coords[0], top = m_coords[1], right = m_coords[2], bottom = m_coords[3];
      break;
    case kShapeCircle:
      // Centre (50, 40) with radius 10 gives 40, 30, 60, 50; with the box at (100, 200) the result
      // is 140, 230, 160, 250.
      left = std::int64_t(m_coords[0]) - m_coords[2], top = std::int64_t(m_coords[1]) - m_coords[2];
      right = std::int64_t(m_coords[0]) + m_coords[2], bottom = std::int64_t(m_coords[1]) + m_coords[2];
      break;
    case kShapePoly:
      left = top = std::numeric_limits<std::int32_t>::max();
      for (std::size_t i = 0; i + 1 < m_coords.size(); i += 2) {
        left = std::min<std::int64_t>(left, m_coords[i]);
        right = std::max<std::int64_t>(right, m_coords[i]);
        top = std::min<std::int64_t>(top, m_coords[i + 1]);
        bottom = std::max<std::int64_t>(bottom, m_coords[i + 1]);
      }
      break;
  }
  const POINT origin = Origin();
  m_lastRect = FocusRect{Saturate(left + origin.x), Saturate(top + origin.y), Saturate(right + origin.x),
                         Saturate(bottom + origin.y)};
  return m_lastRect;
}

// Repeats the first point at the end unless the list is closed already, so that each neighbouring
// pair is an edge: a triangle of three points gives four entries.
std::vector<ImageMapArea::PagePoint> ImageMapArea::PagePolygon() const {
  const POINT origin = Origin();
  std::vector<PagePoint> points;
  for (std::size_t i = 0; i + 1 < m_coords.size(); i += 2)
    points.push_back(PagePoint{std::int64_t(m_coords[i]) + origin.x, std::int64_t(m_coords[i + 1]) + origin.y});
  if (!points.empty() && (points.back().x != points.front().x || points.back().y != points.front().y))
    points.push_back(points.front());
  return points;
}

bool ImageMapArea::HitTest(POINT point) {
  const FocusRect r = GetRect();
  const std::int64_t x = point.x, y = point.y;
  switch (m_shape) {
    case kShapeDefault:
    case kShapeRect:
      // Left and top belong to the area, right and bottom do not, so rectangles that share an edge
      // never both match.
      return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    case kShapeCircle: {
      // Centre and radius from the coordinates themselves: the kept
      // rectangle saturates at the 32-bit limits.
      const POINT origin = Origin();
      // Each difference combines three 32-bit values and can pass 6 * 10^9, whose square no longer
      // fits in 64 bits.
      const __int128 dx = std::int64_t(m_coords[0]) + origin.x - x;
      const __int128 dy = std::int64_t(m_coords[1]) + origin.y - y;
      const __int128 radius = m_coords[2];
      return dx * dx + dy * dy < radius * radius;
    }
    case kShapePoly: {
      const std::vector<PagePoint> points = PagePolygon();
      bool inside = false;
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::int64_t ax = points[i].x, ay = points[i].y, bx = points[i + 1].x, by = points[i + 1].y;
        if ((ay <= y && y < by) || (by < y && y <= ay)) {
          // The x where the edge crosses the point's row; the condition above rules out ay == by,
          // so the divisor is not zero. For the edge (10, 0) to (0, 10) and y = 4 it is (40 - 100)
          // / -10 = 6, so a point at x = 5 flips the state. Doubles are used because the products
          // can exceed 64 bits.
          const double xi = (double(y) * double(ax - bx) + double(ay) * double(bx) - double(by) * double(ax)) /
                            double(ay - by);
          if (double(x) < xi) inside = !inside;
        } else if (ay == y && y == by) {
          if (x <= ax || x < bx) inside = !inside;
        }
      }
      return inside;
    }
  }
  return false;
}

bool ImageMapArea::IsFocusable() { return m_view.IsVisible(GetRect()); }

void ImageMapArea::Focus() {
  // Called for its side effect: m_lastRect must be current for ShowFocusedRect below and for the
  // next outline.
  GetRect();
  m_node.SetFocused(true);
  m_map.SetFocused(this);
  m_view.InvalidateAll();
  m_view.ShowFocusedRect(m_lastRect);
}

void ImageMapArea::Blur(bool repaint) {
  m_node.SetFocused(false);
  // Another area may have taken the focus already; its entry must not be cleared.
  if (m_map.GetFocused() == this) m_map.SetFocused(nullptr);
  if (repaint) m_view.InvalidateAll();
}

// Rectangles and circles are outlined from m_lastRect, polygons from freshly computed points.
// Without a memory DC or any style nothing is drawn.
void ImageMapArea::ShowFocus() {
  HDC dc = m_view.GetMemoryDC();
  const ComputedStyle* style = StyleOf(m_node);
  if (dc == nullptr || style == nullptr) return;
  const CssValue* colourValue = style->GetValue(kBorderLeftColor);
  // The border colour counts only when it is a real colour value; otherwise the style's own colour
  // is used. The width likewise falls back to 1 unless it is given in pixels.
  const std::uint32_t colour = colourValue != nullptr && colourValue->m_kind == CssKind::kColor
                                   ? static_cast<std::uint32_t>(colourValue->m_int)
                                   : style->GetColor();
  const CssValue* widthValue = style->GetValue(kBorderLeftWidth);
  const int width = widthValue != nullptr && widthValue->m_kind == CssKind::kPx ? widthValue->ToPixels(m_view.GetDpi()) : 1;
  const int penStyle = StyleKeyword(*style, kBorderLeftStyle, 0) == kBorderDashed ? PS_DASH : PS_SOLID;
  HPEN pen = CreatePen(penStyle, width, ColorRefOf(colour));
  const HGDIOBJ previousPen = SelectObject(dc, pen);
  // The shape calls fill their interior with the current brush; a hollow one leaves the picture
  // visible.
  const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  const FocusRect& r = m_lastRect;
  switch (m_shape) {
    case kShapeDefault:
    case kShapeRect:
      Rectangle(dc, r.left, r.top, r.right, r.bottom);
      break;
    case kShapeCircle:
      Ellipse(dc, r.left, r.top, r.right, r.bottom);
      break;
    case kShapePoly: {
      std::vector<POINT> points;
      for (const PagePoint& p : PagePolygon()) points.push_back(POINT{Saturate(p.x), Saturate(p.y)});
      Polygon(dc, points.data(), static_cast<int>(points.size()));
      break;
    }
  }
  // The pen must be out of the DC before it is deleted; the stock brush is not deleted at all.
  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(pen);
}

void ImageMap::Build(bool build, Node* mapNode, std::int32_t imageWidth, std::int32_t imageHeight) {
  // Returns before Clear, so the existing areas and the focus survive when there is no picture or
  // no map.
  if (!build || mapNode == nullptr) return;
  Clear();
  enum class Mode { kUndecided, kAnchors, kAreas } mode = Mode::kUndecided;
  // Depth first in document order; nested maps are not entered.
  std::vector<Node*> pending;
  // Pushed in reverse because the stack pops the last entry first; this keeps document order,
  // which decides between overlapping areas.
  for (auto it = mapNode->Children().rbegin(); it != mapNode->Children().rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    const ElementId id = node->GetElementId();
    if (id == ElemMap) continue;
    if (id == ElemA || id == ElemArea) {
      const Mode wanted = id == ElemA ? Mode::kAnchors : Mode::kAreas;
      // The first a or area element settles the kind even if its own shape or coordinates are
      // refused. Elements of the other kind make no area, but their children are still visited.
      if (mode == Mode::kUndecided) mode = wanted;
      if (mode == wanted) MakeArea(*node, imageWidth, imageHeight);
    }
    for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) pending.push_back(it->get());
  }
}

void ImageMap::MakeArea(Node& node, std::int32_t imageWidth, std::int32_t imageHeight) {
  auto* anchor = dynamic_cast<AnchorNode*>(&node);
  if (anchor == nullptr) return;
  bool known = false;
  const AreaShape shape = ShapeOf(anchor->GetShape(), known);
  if (!known) return;
  std::vector<std::int32_t> coords;
  if (shape == kShapeDefault) {
    // The whole picture at the size given to Build.
    coords = {0, 0, imageWidth, imageHeight};
  } else {
    const WideString text = anchor->GetCoords();
    const char16_t* cursor = text.data();
    const char16_t* end = text.data() + text.size();
    std::int32_t number = 0;
    if (shape == kShapePoly) {
      std::int32_t y = 0;
      // Only complete pairs are stored: "0,0,10,0,0,10,5" keeps three points and drops the 5.
      while (ParseCoordinate(cursor, end, number) && ParseCoordinate(cursor, end, y)) {
        coords.push_back(number);
        coords.push_back(y);
      }
      // Fewer than three points enclose nothing.
      if (coords.size() < 6) return;
    } else {
      // Left, top, right, bottom for a rectangle; centre x, centre y, radius for a circle. Further
      // numbers are ignored.
      const std::size_t needed = shape == kShapeRect ? 4 : 3;
      while (coords.size() < needed && ParseCoordinate(cursor, end, number)) coords.push_back(number);
      if (coords.size() < needed) return;
    }
  }
  // Each area is allocated separately, so raw pointers to it stay valid when the vector grows.
  m_areas.push_back(std::make_unique<ImageMapArea>(node, *this, shape, std::move(coords), m_view));
  if (anchor->IsLink() && m_focusManager != nullptr) {
    // The key is kept as a FocusEntry pointer so that Clear can use it without converting from the
    // node, which may be gone by then. Areas that are not links get no key but still answer hit
    // tests.
    FocusEntry* key = anchor;
    m_focusManager->Add(key, m_areas.back().get());
    m_areas.back()->SetFocusKey(key);
  }
}

void ImageMap::Clear() {
  m_focused = nullptr;
  for (const auto& area : m_areas) {
    FocusEntry* key = area->GetFocusKey();
    // A key that has since been bound to another item, as when a second image uses the same map,
    // is left alone.
    if (key != nullptr && m_focusManager != nullptr && m_focusManager->Find(key) == area.get())
      m_focusManager->Add(key, nullptr);
  }
  m_areas.clear();
}

// Earlier areas win, so a default area hides those that come after it wherever it covers them.
ImageMapArea* ImageMap::AreaAt(POINT point) {
  for (const auto& area : m_areas) {
    if (area->HitTest(point)) return area.get();
  }
  return nullptr;
}

void ImageMap::ShowFocus() {
  if (m_focused != nullptr) m_focused->ShowFocus();
}
