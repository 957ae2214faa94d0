/*
 * Chooses a box kind from a node's element and computed display, and builds the box to match.
 * Decide gives the choice without making a box; CreateBox turns it into an object through MakeBox,
 * and Fits tells whether an existing box still matches a decision. Decide and the whitespace test
 * call each other, since whether a text of spaces gets a box depends on the decisions for its
 * siblings and parent. The installed control maker is the only state, and it changes what Decide
 * answers.
 */
#include "render/box_factory.h"

#include <algorithm>
#include <new>

#include "markup/dom/node.h"
#include "markup/dom/simple_nodes.h"
#include "markup/dom/text_node.h"
#include "render/anonymous_block_box.h"
#include "render/block_box.h"
#include "render/break_box.h"
#include "render/image_box.h"
#include "render/link_box.h"
#include "render/list_item_box.h"
#include "render/rule_box.h"
#include "render/table_box.h"
#include "render/table_cell_box.h"
#include "render/text_box.h"
#include "render/style_values.h"

namespace {

constexpr int kDisplayNone = 0;
constexpr int kDisplayInline = 1;
constexpr int kDisplayBlock = 2;
constexpr int kDisplayListItem = 3;
constexpr int kWhiteSpaceNormal = 0;
constexpr int kWhiteSpacePre = 1;

// An inline-level box, wrapped in an anonymous block when display is block.
BoxDecision InlineLevel(BoxKind kind, int display) { return BoxDecision{kind, display == kDisplayBlock}; }

// A failed allocation of the box gives null instead of throwing; the constructor then does not
// run, so an argument passed by std::move stays with the caller.
template <typename T, typename... Args>
std::unique_ptr<RenderBox> Make(Args&&... args) {
  return std::unique_ptr<RenderBox>(new (std::nothrow) T(std::forward<Args>(args)...));
}

}  // namespace

BoxFactory& BoxFactory::Instance() {
  static BoxFactory factory;
  return factory;
}

// Text answers false before Decide is asked. Without this, two neighbouring texts of spaces would
// ask about each other without end.
bool BoxFactory::IsBlockLevel(const Node* node) const {
  if (node == nullptr || node->GetElementId() == ElemText) return false;
  const BoxDecision decision = Decide(*node);
  // Tables and rules take lines of their own, as blocks do.
  return decision.wrapped || decision.kind == BoxKind::kBlock || decision.kind == BoxKind::kListItem ||
         decision.kind == BoxKind::kTable || decision.kind == BoxKind::kRule;
}

// The caller must have checked that the node has a style, as Decide does, because it is
// dereferenced here. An empty text passes the first test like one of spaces; a tab or newline
// fails it and keeps the box.
bool BoxFactory::CollapsesAway(const TextNode& node) const {
  const WideStringView text = node.GetText();
  if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c != u' '; })) return false;
  if (StyleKeyword(*node.GetComputedStyle(), kWhiteSpace, kWhiteSpaceNormal) == kWhiteSpacePre) return false;
  const Node* parent = node.GetParentNode();
  if (parent == nullptr) return false;
  const auto& siblings = parent->Children();
  const std::size_t index = node.GetIndex();
  // The index must lead back to this very node before neighbours are read by it; otherwise the box
  // is kept.
  if (index >= siblings.size() || siblings[index].get() != &node) return false;
  // A side ends a line when a block stands there, or when it is the edge
  // of a block; an inline box's edge may stand between two words.
  auto endsLine = [&](const Node* side) {
    if (side != nullptr) return IsBlockLevel(side);
    const BoxKind container = Decide(*parent).kind;
    return container == BoxKind::kBlock || container == BoxKind::kListItem || container == BoxKind::kRoot ||
           container == BoxKind::kTableCell;
  };
  // Both sides must end a line. In a block div holding a space and then a block p, the space has
  // the div's edge and the p beside it and gets no box; in an inline span the same space keeps its
  // box.
  return endsLine(index > 0 ? siblings[index - 1].get() : nullptr) &&
         endsLine(index + 1 < siblings.size() ? siblings[index + 1].get() : nullptr);
}

BoxDecision BoxFactory::Decide(const Node& node) const {
  const ComputedStyle* style = node.GetComputedStyle();
  if (style == nullptr) return {};
  const int display = StyleKeyword(*style, kDisplay, kDisplayInline);
  if (display == kDisplayNone) return {};
  switch (node.GetElementId()) {
    case ElemText:
      if (node.IsText() && CollapsesAway(static_cast<const TextNode&>(node))) return {};
      return {BoxKind::kText, false};
    case ElemA:
    case ElemFrame:
    case ElemWmlAnchor:
      return InlineLevel(BoxKind::kLink, display);
    case ElemBody:
    case ElemWmlCard:
      return {BoxKind::kRoot, false};
    case ElemBr:
      return InlineLevel(BoxKind::kBreak, display);
    case ElemForm:
      return InlineLevel(BoxKind::kForm, display);
    case ElemHr:
      return {BoxKind::kRule, false};
    case ElemImg:
      return InlineLevel(BoxKind::kImage, display);
    case ElemInput:
    case ElemSelect:
    case ElemTextarea:
    case ElemWmlDo:
      // Without a maker the decision is kNone, so Fits then accepts a control node that has no
      // box.
      return m_controls != nullptr ? InlineLevel(BoxKind::kControl, display) : BoxDecision{};
    case ElemTable:
      return {BoxKind::kTable, false};
    case ElemTd:
    case ElemTh:
      return {BoxKind::kTableCell, false};
    case ElemAbbr: case ElemAcronym: case ElemAddress: case ElemB: case ElemBig: case ElemBlockquote:
    case ElemCite: case ElemCode: case ElemDd: case ElemDfn: case ElemDiv: case ElemDl: case ElemDt:
    case ElemEm: case ElemFieldset: case ElemH1: case ElemH2: case ElemH3: case ElemH4: case ElemH5:
    case ElemH6: case ElemI: case ElemKbd: case ElemLabel: case ElemLi: case ElemOl: case ElemP:
    case ElemPre: case ElemQ: case ElemSamp: case ElemSmall: case ElemSpan: case ElemStrong: case ElemU:
    case ElemUl: case ElemVar:
      // For these elements display alone picks the kind; a block one is a real block already and
      // needs no wrapper. A display other than these three gives no box.
      switch (display) {
        case kDisplayInline: return {BoxKind::kInline, false};
        case kDisplayBlock: return {BoxKind::kBlock, false};
        case kDisplayListItem: return {BoxKind::kListItem, false};
        default: return {};
      }
    default:
      return {};
  }
}

std::unique_ptr<RenderBox> BoxFactory::MakeBox(BoxKind kind, DocumentView& view, Node& node) {
  switch (kind) {
    case BoxKind::kText:
      return node.IsText() ? Make<TextBox>(view, static_cast<TextNode&>(node)) : nullptr;
    case BoxKind::kImage:
      if (auto* image = dynamic_cast<ImageNode*>(&node)) return Make<ImageBox>(view, *image);
      return nullptr;
    case BoxKind::kLink: return Make<LinkBox>(view, node);
    case BoxKind::kRoot: return Make<RootBox>(view, node);
    case BoxKind::kBreak: return Make<BreakBox>(view, node);
    case BoxKind::kForm: return Make<FormBox>(view, node);
    case BoxKind::kRule: return Make<RuleBox>(view, node);
    case BoxKind::kTable: return Make<TableBox>(view, node);
    case BoxKind::kTableCell: return Make<TableCellBox>(view, node);
    case BoxKind::kInline: return Make<InlineBox>(view, node);
    case BoxKind::kBlock: return Make<BlockBox>(view, node);
    case BoxKind::kListItem: return Make<ListItemBox>(view, node);
    case BoxKind::kControl: return m_controls ? m_controls->CreateControlBox(view, node) : nullptr;
    default: return nullptr;
  }
}

// The inner box is made first. If the wrapper cannot be allocated, the inner box is freed on
// return and the result is null, so no half-built pair gets out.
std::unique_ptr<RenderBox> BoxFactory::CreateBox(DocumentView& view, Node& node, BoxDecision decision) {
  std::unique_ptr<RenderBox> box = MakeBox(decision.kind, view, node);
  if (box == nullptr || !decision.wrapped) return box;
  return Make<AnonymousBlockBox>(view, node, std::move(box));
}

// An image with display block is decided as kImage, wrapped: only an anonymous block whose inner
// box is an image fits, and a bare image box does not. The kind test comes before the cast, which
// is valid only for an anonymous block.
bool BoxFactory::Fits(RenderBox* box, BoxDecision decision) {
  if (decision.kind == BoxKind::kNone) return box == nullptr;
  if (box == nullptr) return false;
  if (!decision.wrapped) return box->Kind() == decision.kind;
  return box->Kind() == BoxKind::kAnonymousBlock &&
         static_cast<AnonymousBlockBox*>(box)->GetInner().Kind() == decision.kind;
}
