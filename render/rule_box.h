// A horizontal rule (hr): a block holding one line with the rule on it,
// as wide as the band unless a width says otherwise, 2 pixels high unless
// a height does, aligned by text-align.
#pragma once

#include "render/block_box.h"

class RuleBox : public BlockBox {
 public:
  using BlockBox::BlockBox;

  BoxKind Kind() const override { return BoxKind::kRule; }
  void Layout(FloatContext& floats) override;
  void Paint() override;
};
