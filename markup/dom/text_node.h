// Text as it is shown: a text element's bytes in the document's code page,
// with white space and text-transform applied and, in WML decks, variables
// substituted. QuoteNode shows quotation marks around a q element.
#pragma once

#include <memory>

#include "base/text/small_text.h"
#include "markup/dom/node.h"

class TextNode : public Node {
 public:
  // With a null element the node makes and owns an empty text element.
  // The node finds its document through the parent it is appended to.
  TextNode(Document* document, Element* element);
  ~TextNode() override;

  void Refresh() override;
  void UpdateStyle() override {}
  void Load() override;

  WideStringView GetText() const { return m_text.View(); }
  // Only for a node that owns its element.
  void SetText(WideStringView text);
  bool OwnsElement() const { return m_ownElement != 0; }

 private:
  // In place up to 7 units (the spaces between elements and most short
  // runs), on the heap beyond.
  SmallText<char16_t, 8, false> m_text;
};

class QuoteNode : public ElementNode {
 public:
  static constexpr char kDoubleMark = '"';
  static constexpr char kSingleMark = '\'';

  QuoteNode(Document* document, Element* element);
  ~QuoteNode() override;
  void Load() override;
  char GetQuoteMark() const { return m_quoteMark; }

 private:
  char m_quoteMark = kDoubleMark;
  std::unique_ptr<TextElement> m_quoteText;
};
