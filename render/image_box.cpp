/*
 * Sizes, paints and selects an image element, falling back to its alternative text until a picture
 * is loaded. Prepare creates the image object once, takes the content size from it or from the
 * text, and builds the map areas from that size. Layout then passes the final content size back to
 * the object, and PaintAt draws whichever of the two applies.
 */
#include "render/image_box.h"

#include <algorithm>

#include "markup/document/document.h"
#include "markup/dom/simple_nodes.h"
#include "render/document_view.h"
#include "render/graphics_factory.h"
#include "render/image_object.h"
#include "render/layout_limits.h"
#include "render/paint/text_painter.h"

namespace {

constexpr std::int32_t kAltPadding = 10;

}  // namespace

// Without a document there is no focus manager; the map then makes areas but binds none to a focus
// key.
ImageBox::ImageBox(DocumentView& view, ImageNode& node)
    : ReplacedBox(view, node),
      m_imageNode(node),
      m_map(view, *this, node.GetDocument() != nullptr ? node.GetDocument()->GetFocusManager() : nullptr) {}

ImageBox::~ImageBox() {
  // The focus manager holds raw pointers to the areas, so they are unbound before they are
  // destroyed.
  m_map.Clear();
  m_imageNode.SetImageObject(nullptr);
}

bool ImageBox::IsLoaded() const { return m_object != nullptr && m_object->IsLoaded(); }

void ImageBox::Prepare(FloatContext& floats) {
  // An object whose load failed is kept, because the node's pointer to it is how downloaded bytes
  // arrive.
  if (m_object == nullptr) {
    if (GraphicsFactory* factory = GetView().GetGraphicsFactory()) {
      m_object = factory->CreateImage(m_imageNode.GetSrc(), GetView());
      if (m_object != nullptr) {
        m_object->Load();
        m_imageNode.SetImageObject(m_object.get());
      }
    }
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (IsLoaded()) {
    m_object->SetSize(m_imageNode.GetWidth(), m_imageNode.GetHeight());
    width = m_object->GetWidth();
    height = m_object->GetHeight();
  } else if (const ComputedStyle* style = GetStyle()) {
    const SIZE text = MeasureText(GetView(), m_imageNode.GetAlt(), *style);
    // A text of 80 x 16 pixels gives a box of 90 x 26.
    width = layout::Add(text.cx, kAltPadding);
    height = layout::Add(text.cy, kAltPadding);
  } else {
    width = height = kAltPadding;
  }
  m_map.Build(IsLoaded(), GetView().GetDocument().FindImageMap(m_imageNode.GetUseMap()), width, height);
  m_content = RECT{0, 0, width, height};
  InlineBox::Prepare(floats);
}

void ImageBox::Layout(FloatContext& floats) {
  ReplacedBox::Layout(floats);
  if (IsLoaded()) {
    // ReplacedBox::Layout can leave a content size other than the one from Prepare, so the picture
    // is scaled again.
    m_object->SetSize(layout::Sub(m_content.right, m_content.left), layout::Sub(m_content.bottom, m_content.top));
  }
}

void ImageBox::PaintAt(const RECT& rect) {
  if (IsLoaded()) {
    m_object->Draw(rect);
  } else if (const ComputedStyle* style = GetStyle()) {
    DrawAltText(GetView(), m_imageNode.GetAlt(), *style, rect);
  }
  // Drawn last so that the outline lies over the picture.
  m_map.ShowFocus();
}

void ImageBox::SelectRange(POINT from, POINT to) {
  if (!IsLoaded()) return RenderBox::SelectRange(from, to);
  // A drag may run in any direction: from (50, 80) to (10, 20) becomes the rectangle 10, 20, 50,
  // 80.
  const RECT range{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
  const RECT placed = GetPlacedRect();
  RECT overlap;
  m_object->SetSelected(IntersectRect(&overlap, &range, &placed) != FALSE);
}

Node* ImageBox::AreaAt(POINT point) {
  ImageMapArea* area = m_map.AreaAt(point);
  return area != nullptr ? &area->GetNode() : nullptr;
}
