// The parse tree: one Element record per element of a page or deck, with its
// children and attributes, kept to the content model of the element table.
// Text stays in the bytes of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/child_list.h"
#include "base/memory/tree_memory.h"
#include "base/tables/element_tables.h"
#include "base/text/small_text.h"
#include "markup/tree/attribute_list.h"

class CharSource;

enum class CreateStatus { kCreated, kUnknown, kRefused, kFailed };

// A lower-case tag name with its element ids, looked up once for all the
// elements a tag is tried under: its own id, and the one it has inside a
// WML 1.x deck, whose names are looked up in their WML 2.0 form.
struct TagName {
  explicit TagName(std::string_view lowerName);
  ElementId In(bool wmlContext) const { return wmlContext ? wml : plain; }

  std::string_view name;
  ElementId plain;
  ElementId wml;
};

// A page has hundreds of thousands of records, so a record carries no
// table of virtual functions: its kind follows from its id (CreateElement
// makes the kind of each id), and deleting a record destroys it as that kind.
class Element : public TreeMemoryObject {
 public:
  // Deletes the whole subtree without recursion, however deep it is.
  ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  // Destroys the record as the kind its id names, then frees it.
  static void operator delete(Element* element, std::destroying_delete_t);
  using TreeMemoryObject::operator delete;

  // Reads raw content straight from the parser's input: script and style
  // read their text up to their own end tag; every other element reads
  // nothing and answers false. True when the element is complete afterwards.
  bool ReadRawContent(CharSource& source);

  ElementId Id() const { return static_cast<ElementId>(m_id); }
  Element* Parent() const { return m_parent; }
  // None for a text element.
  const ChildList<Element>& Children() const;
  // In the order they were added; duplicates are kept and the first wins.
  const AttributeList& Attributes() const;
  // Set for the elements of a WML 1.x deck: the names of their children and
  // attributes are looked up in their WML 2.0 form.
  bool InWmlContext() const { return m_wmlContext != 0; }
  // The form an input, select or textarea was registered with; null for
  // every other element.
  Element* OwnerForm() const;
  // 0 for an element without a parent; past kMaxDepthCount it stays there
  // (the tree builder stops far sooner).
  int Depth() const { return m_depth; }
  static constexpr int kMaxDepthCount = 0x7FFF;

  // Creates a child when the content model allows it (status kCreated),
  // else null with kUnknown, kRefused or kFailed (no memory).
  Element* CreateChild(const TagName& tag, CreateStatus* status = nullptr);
  Element* CreateChild(std::string_view lowerName, CreateStatus* status = nullptr);
  // Appends a child of the given kind whatever the content model says; the
  // tree builder keeps misplaced forms this way. Null when memory runs out.
  Element* AppendChild(ElementId id);
  // Drops unknown and disallowed attributes and invalid values of version,
  // xml:space and xmlns.
  bool SetAttribute(std::string_view lowerName, std::string_view value);
  // Appends a text child when text is allowed here.
  bool AddText(const char* bytes, std::size_t length);
  // Gives a card or body an empty paragraph at its end.
  void AppendImpliedParagraph();
  bool IsEmpty() const { return IsEmptyElement(Id()); }
  // -1 for an unknown name, 0 when this element has it, 1 for another name.
  int IsNamed(std::string_view lowerName) const;

  // The first attribute with the id; none when absent.
  std::optional<ElementAttribute> FindAttribute(AttributeId id) const;
  // The value, or defaultValue itself (the same pointer) when absent.
  const char* GetAttribute(AttributeId id, const char* defaultValue) const;
  // defaultValue when absent, not a whole base-10 number, 0 or out of range.
  int GetIntAttribute(AttributeId id, int defaultValue) const;
  // True for "", "true" or the attribute's own name, false for "false"
  // (ignoring case); defaultValue otherwise.
  bool GetBoolAttribute(AttributeId id, bool defaultValue) const;
  bool IsStyleSheetLink() const;

 protected:
  // Only CreateElement and the kinds made from Element make records, so
  // that each record's kind is the one its id names.
  Element(ElementId id, Element* parent);

 private:
  friend class OpenElements;
  friend class TextElement;
  friend std::unique_ptr<Element> CreateElement(ElementId id, Element* parent);
  Element* Append(ElementId id, CreateStatus* status);

  // What a text element answers for its children and attributes: none.
  static const ChildList<Element> kNoChildren;
  static const AttributeList kNoAttributes;

  // A page has hundreds of thousands of elements: the fields are laid out
  // so that the record takes 40 bytes.
  Element* m_parent;
  struct Lists {
    ChildList<Element> children;
    // Most elements have no attribute: their list takes no block until the first.
    AttributeList attributes;
  };
  // A text element, the commonest record of a page, has neither children
  // nor attributes: its bytes take the lists' place, in place up to 22 of
  // them (most runs of a page), on the heap beyond.
  using TextBytes = SmallText<char, 24, true>;
  union {
    Lists m_lists;
    TextBytes m_text;
  };
  // The tree builder's mark of an open element (0 when not open).
  std::uint32_t m_openSlot = 0;
  std::uint16_t m_id;
  std::uint16_t m_depth : 15 = 0;
  std::uint16_t m_wmlContext : 1 = 0;
};

inline const ChildList<Element>& Element::Children() const {
  return m_id == ElemText ? kNoChildren : m_lists.children;
}

inline const AttributeList& Element::Attributes() const {
  return m_id == ElemText ? kNoAttributes : m_lists.attributes;
}

class TextElement : public Element {
 public:
  explicit TextElement(Element* parent, std::string_view text = {});
  // The bytes of one text run, zero-terminated.
  std::string_view Text() const { return m_text.View(); }
  const char* CStr() const { return m_text.CStr(); }
  // Throws std::bad_alloc when the bytes cannot be held.
  void SetText(std::string_view text) { m_text.Assign(text); }
};

// input, select and textarea: the controls a form may own.
class ControlElement : public Element {
 private:
  friend class Element;
  friend class FormElement;
  friend std::unique_ptr<Element> CreateElement(ElementId id, Element* parent);
  using Element::Element;
  Element* m_ownerForm = nullptr;
};

class FormElement : public Element {
 public:
  explicit FormElement(Element* parent) : Element(ElemForm, parent) {}
  // Registers an input, select or textarea with this form; any other
  // element is listed but gets no owner form.
  void AddControl(Element* control);
  const std::vector<Element*>& Controls() const { return m_controls; }

 private:
  std::vector<Element*> m_controls;
};

// script and style: their text is read raw, up to their own end tag
// (Element::ReadRawContent).
class ScriptElement : public Element {
 public:
  explicit ScriptElement(Element* parent) : Element(ElemScript, parent) {}
};

class StyleElement : public Element {
 public:
  explicit StyleElement(Element* parent) : Element(ElemStyle, parent) {}
};

// The record for an element id; null when memory runs out.
std::unique_ptr<Element> CreateElement(ElementId id, Element* parent);
