// A list item: a block with a bullet or a number beside the line that
// holds its first text, hanging outside the content or, with position
// inside, indenting it.
#pragma once

#include "base/text/small_text.h"
#include "render/block_box.h"

class ListItemBox : public BlockBox {
 public:
  using BlockBox::BlockBox;

  BoxKind Kind() const override { return BoxKind::kListItem; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void Paint() override;

  WideStringView GetMarkerText() const { return m_markerText.View(); }
  std::int32_t GetMarkerWidth() const { return m_markerWidth; }
  // The line the marker stands beside, or null before layout.
  const LineBox* GetMarkerLine() const;

 private:
  int ListType() const;
  // The first line of the first block inside the item that begins with
  // inline content.
  void FindMarkerLine();

  // "1." or a bullet: in place up to 7 units.
  SmallText<char16_t, 8, false> m_markerText;
  std::int32_t m_markerWidth = 0;
  BlockBox* m_markerBlock = nullptr;
  int m_markerLine = -1;
};
