/*
 * Maps a parse-tree element to a new DOM node, switching on the element id. Form elements go to
 * the FormNodeFactory held in m_forms, or become plain ElementNodes when there is none; the rest
 * are made here through Make. A null result means no node, and the tree builder then hangs the
 * element's children on the nearest node above.
 */
#include "markup/dom/node_factory.h"

#include <new>

#include "markup/document/document.h"
#include "markup/dom/anchor_node.h"
#include "markup/dom/form_links.h"
#include "markup/dom/simple_nodes.h"
#include "markup/dom/table_node.h"
#include "markup/dom/text_node.h"

namespace {

// A failed allocation gives null, which callers handle like an element that gets no node.
template <typename T>
std::unique_ptr<Node> Make(Document* document, Element* element) {
  return std::unique_ptr<Node>(new (std::nothrow) T(document, element));
}

}  // namespace

std::unique_ptr<Node> NodeFactory::CreateNode(Document* document, Element* element) const {
  if (!element) return nullptr;
  const ElementId id = element->Id();
  // The unsigned comparison turns away ids past ElemWmlGetvar and negative ones alike, since a
  // negative id becomes a very large number.
  if (static_cast<unsigned>(id) > static_cast<unsigned>(ElemWmlGetvar)) return nullptr;
  auto form = [&](FormNodeKind kind) {
    // Without the forms subsystem the element still holds its content.
    return m_forms ? m_forms->CreateFormNode(kind, document, element) : Make<ElementNode>(document, element);
  };
  switch (id) {
    // Script and style get no node, but the tree builder still visits their children, so without
    // this test their source would show as page text.
    case ElemText: {
      const Element* parent = element->Parent();
      if (parent && (parent->Id() == ElemScript || parent->Id() == ElemStyle)) return nullptr;
      return Make<TextNode>(document, element);
    }
    case ElemA:
    case ElemWmlAnchor:
      return Make<AnchorNode>(document, element);
    case ElemArea:
      return Make<AreaNode>(document, element);
    case ElemBody:
      return Make<BodyNode>(document, element);
    case ElemWmlCard:
      return Make<CardNode>(document, element);
    case ElemFrame:
      return Make<FrameNode>(document, element);
    case ElemForm:
      return form(FormNodeKind::kForm);
    case ElemHtml:
    case ElemWml:
      return Make<RootNode>(document, element);
    case ElemImg:
      return Make<ImageNode>(document, element);
    case ElemInput:
      // The comparison is exact; a missing type reads as "" and gives a kInput node.
      return form(std::string_view(element->GetAttribute(AttrType, "")) == "file" ? FormNodeKind::kFileInput
                                                                                  : FormNodeKind::kInput);
    case ElemLabel:
      return form(FormNodeKind::kLabel);
    // ListNode::Refresh casts the li children of a list to ListNode without a check, so li has to
    // stay in this group.
    case ElemLi:
    case ElemOl:
    case ElemUl:
      return Make<ListNode>(document, element);
    case ElemMap:
      return Make<MapNode>(document, element);
    case ElemOptgroup:
      return form(FormNodeKind::kOptGroup);
    case ElemOption:
      return form(FormNodeKind::kOption);
    case ElemQ:
      return Make<QuoteNode>(document, element);
    case ElemSelect:
      return form(FormNodeKind::kSelect);
    case ElemTable:
      return Make<TableNode>(document, element);
    case ElemTd:
    case ElemTh:
      return Make<TableCellNode>(document, element);
    case ElemTextarea:
      return form(FormNodeKind::kTextArea);
    case ElemWmlAccess:
      return Make<AccessNode>(document, element);
    case ElemWmlDo:
      return form(FormNodeKind::kDo);
    case ElemWmlGetvar:
      return Make<GetVarNode>(document, element);
    // These elements get no node themselves, yet their content can: a frame inside a frameset
    // still reaches the FrameNode case.
    case ElemBase:
    case ElemFrameset:
    case ElemHead:
    case ElemLink:
    case ElemMeta:
    case ElemObject:
    case ElemParam:
    case ElemScript:
    case ElemStyle:
    case ElemTitle:
      return nullptr;
    default:
      return Make<ElementNode>(document, element);
  }
}

// Without a document there is no form factory, so form elements get plain nodes.
std::unique_ptr<Node> CreateNode(Document* document, Element* element) {
  return NodeFactory(document ? document->GetFormNodeFactory() : nullptr).CreateNode(document, element);
}
