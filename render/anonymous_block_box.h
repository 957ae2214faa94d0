// The block made around an inline-level box (link, break, form, picture,
// control) whose display is block: it gives the box a line of its own and
// forwards the box operations to it. It has no margins, borders or paddings.
#pragma once

#include <memory>

#include "render/block_box.h"

class AnonymousBlockBox : public BlockBox {
 public:
  AnonymousBlockBox(DocumentView& view, Node& node, std::unique_ptr<RenderBox> inner);

  BoxKind Kind() const override { return BoxKind::kAnonymousBlock; }
  RenderBox& GetInner() const { return *m_inner; }

  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void Paint() override { m_inner->Paint(); }
  void SelectRange(POINT from, POINT to) override { m_inner->SelectRange(from, to); }
  bool HasSelection() override { return m_inner->HasSelection(); }
  void CollectText(TextCollection& request) override { m_inner->CollectText(request); }
  void SelectAt(POINT point) override { m_inner->SelectAt(point); }
  FocusItem* GetControl() override { return m_inner->GetControl(); }
  RenderBox& GetContentBox() override { return *m_inner; }
  void Offset(std::int32_t dx, std::int32_t dy) override;
  // A state change restyles the wrapped box; the wrapper keeps no spacing.
  void ComputeBoxModel() override { m_inner->ComputeBoxModel(); }

 private:
  std::unique_ptr<RenderBox> m_inner;
};
