// Builds the parse tree of one page or deck from the markup parser's events,
// repairing the markup on the way so that any input gives a tree that keeps
// the content model: it creates the root and (for a page, never for a deck)
// an implied body when needed, places each element under the nearest open
// element that may hold it, moves it to body, head or the root when none
// may, drops what fits nowhere, and keeps forms and their controls together.
// After the parse it holds the tree.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "markup/parser/char_source.h"
#include "markup/parser/parse_event_handler.h"
#include "markup/tree/element.h"
#include "markup/tree/open_elements.h"

class HandlerBase {
 public:
  virtual ~HandlerBase() = default;
};

class ParseTreeBuilder : public ParseEventHandler, public HandlerBase {
 public:
  // Elements are not nested deeper than this: start tags inside an element at
  // this depth are dropped (their text is kept), so that every later walk of
  // the tree stays shallow.
  static constexpr int kMaxDepth = 512;

  // source: the parser's input, from which script and style read their text.
  explicit ParseTreeBuilder(CharSource* source);
  ~ParseTreeBuilder() override;

  void StartElement(const char* namespaceUri, const char* localName, const char* qualifiedName,
                    const ParseAttributes& attributes) override;
  void EndElement(const char* namespaceUri, const char* localName,
                  const char* qualifiedName) override;
  void Characters(const char* bytes, std::size_t length) override;

  // The html or wml element; null for an empty document.
  Element* GetRoot() const { return m_root.get(); }
  // The href of the first base in a head that is the root's first child.
  const char* GetBaseHref() const;
  // The text of the first title in a head that is the root's first child.
  const char* GetTitle() const;
  // The card or body child of the root whose id is name; the first of them
  // for a null name or when none matches; null when there is none.
  Element* FindCard(const char* name) const;
  bool HasCard(const char* name) const;

  std::int32_t CodePage() const { return m_codePage; }
  void SetCodePage(std::int32_t codePage) { m_codePage = codePage; }
  std::uint8_t GdiCharset() const { return m_gdiCharset; }
  void SetGdiCharset(std::uint8_t charset) { m_gdiCharset = charset; }

 private:
  void LowerName(const char* name);
  Element* CreateRoot(const TagName& tag);
  Element* Place(const TagName& tag);
  Element* FindParent(const TagName& tag);
  Element* PlaceImpliedBody();
  void Close(Element* element);

  OpenElements m_open;
  std::deque<FormElement*> m_formStack;  // back: current form
  CharSource* m_source;
  std::unique_ptr<Element> m_root;
  Element* m_head = nullptr;
  Element* m_body = nullptr;
  std::int32_t m_codePage = 0;
  std::uint8_t m_gdiCharset = 0;
  std::string m_name;
};

// Parses markup text held in memory into a new parse tree, going on after an
// encoding declaration as a page load does.
std::unique_ptr<ParseTreeBuilder> ParseMarkupText(std::string_view text);
