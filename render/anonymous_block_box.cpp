#include "render/anonymous_block_box.h"

AnonymousBlockBox::AnonymousBlockBox(DocumentView& view, Node& node, std::unique_ptr<RenderBox> inner)
    : BlockBox(view, node), m_inner(std::move(inner)) {}

void AnonymousBlockBox::Prepare(FloatContext& floats) {
  m_afterSpace = false;
  m_glueText = nullptr;
  m_inner->SetContainingBlock(this);
  m_inner->Prepare(floats);
}

void AnonymousBlockBox::Layout(FloatContext& floats) {
  BeginLayout(floats);
  const Band saved = floats.m_band;
  const Band band = floats.FindBand(0);
  floats.m_band = band;
  m_content = RECT{band.left, band.top, band.right, band.top};
  m_inner->Layout(floats);
  m_lines.SyncBandTop(floats);
  m_content.right = m_content.left;
  m_content.bottom = m_content.top;
  FitToContent();
  PlaceInParent(floats);
  floats.m_band = saved;
}

void AnonymousBlockBox::Offset(std::int32_t dx, std::int32_t dy) {
  OffsetOwn(dx, dy);
  m_inner->Offset(dx, dy);
}
