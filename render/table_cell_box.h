// A table cell (td, th): a block without a containing block, laid out by
// its table at its column width. Preparing it measures the narrowest width
// its content can take.
#pragma once

#include "render/block_box.h"

class TableCellNode;

class TableCellBox : public BlockBox {
 public:
  using BlockBox::BlockBox;

  BoxKind Kind() const override { return BoxKind::kTableCell; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  // The text of the children only, without the line breaks of a block.
  void CollectText(TextCollection& request) override { RenderBox::CollectText(request); }

  std::int32_t GetMinimumWidth() const { return m_minimumWidth; }
  std::int32_t GetHorizontalExtras() const { return m_horizontalExtras; }
  std::int32_t GetVerticalExtras() const { return m_verticalExtras; }
  // The table sets the content size it decided.
  void SetContentWidth(std::int32_t width);
  void SetContentHeight(std::int32_t height);

 private:
  std::int32_t m_minimumWidth = 0;
  std::int32_t m_horizontalExtras = 0;
  std::int32_t m_verticalExtras = 0;
};
