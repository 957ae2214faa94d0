// The box of a link (a, frame, wml:anchor): an inline box that binds a
// LinkFocusItem to its node's place in the document's focus order, so the
// keys can focus it. The item survives relayouts; the box unbinds it when
// it goes, unless something else (an image map's area) holds the key by then.
#pragma once

#include <memory>

#include "render/inline_box.h"

class FocusEntry;
class FocusManager;
class LinkFocusItem;

class LinkBox : public InlineBox {
 public:
  LinkBox(DocumentView& view, Node& node);
  ~LinkBox() override;

  BoxKind Kind() const override { return BoxKind::kLink; }
  void Prepare(FloatContext& floats) override;
  LinkFocusItem* GetFocusItem() const { return m_focusItem.get(); }

 private:
  // What the box bound, kept so that unbinding reads nothing of the node.
  FocusManager* m_focusManager;
  FocusEntry* m_focusKey = nullptr;
  std::unique_ptr<LinkFocusItem> m_focusItem;
};
