#include "render/document_view.h"

#include "base/memory/tree_memory.h"
#include "markup/document/document.h"
#include "markup/dom/focus_manager.h"
#include "markup/dom/node_tree.h"
#include "platform/screen/virtual_keys.h"
#include "render/block_box.h"
#include "render/box_model_memo.h"
#include "render/box_factory.h"
#include "render/clipboard_collector.h"
#include "render/cursor_set.h"
#include "render/float_context.h"
#include "render/font_object.h"
#include "render/graphics_factory.h"
#include "render/image/animated_image.h"
#include "render/placed_window.h"
#include "render/render_box.h"
#include "render/render_tree_builder.h"
#include "render/show_rect_message.h"
#include "style/css_parser.h"
#include "style/style_sheet.h"
#include "style/wide_input_stream.h"

namespace {

constexpr UINT kPrimaryButton = 2;
constexpr std::uint32_t kAllMedia = 0x1ff;
constexpr int kCursorHintAnchor = 4;
constexpr int kCursorHintText = 14;

}  // namespace

DocumentView::DocumentView(Document& document, ViewController& controller)
    : m_document(document), m_controller(controller), m_focusManager(*document.GetFocusManager()) {}

DocumentView::~DocumentView() {
  if (Node* root = RootNode()) ForEachNode(root, [](Node* node) { node->SetBox(nullptr); });
}

TextSelection DocumentView::GetTextSelection(const TextBox* box) const {
  auto it = m_textSelections.find(box);
  return it == m_textSelections.end() ? TextSelection{} : it->second;
}

void DocumentView::SetTextSelection(const TextBox* box, TextSelection selection) {
  if (selection.start < 0) m_textSelections.erase(box);
  else m_textSelections[box] = selection;
}

Node* DocumentView::RootNode() const {
  NodeTree* tree = m_document.GetNodeTree();
  return tree != nullptr ? tree->GetRoot() : nullptr;
}

RenderBox* DocumentView::GetRootBox() const { return BoxOf(RootNode()); }

void DocumentView::RestyleAll() {
  ForEachNode(RootNode(), [](Node* node) { node->UpdateStyle(); });
}

void DocumentView::SetUserStyleSheet(WideStringView text) {
  CssParser parser;
  WideTextStream stream(text);
  m_document.GetStyleSheetSet()->SetUserSheet(
      parser.ParseStyleSheet(kOriginUser, stream, Url(), kAllMedia, CascadeOrder(), nullptr));
  RestyleAll();
}

void DocumentView::CreateFont(ComputedStyle& style) {
  if (GraphicsFactory* factory = GetGraphicsFactory()) style.SetFontObject(factory->CreateFont(style, *this));
}

std::unique_ptr<AnimatedImageLink> DocumentView::CreateAnimatedImage() {
  return std::make_unique<AnimatedImage>(this);
}

void DocumentView::BuildRenderTree(bool keepBoxes) {
  m_treeBuilt = false;
  m_matchStart = m_matchEnd = TextPosition();
  m_focusManager.SetCurrent(nullptr);
  Node* root = RootNode();
  if (root == nullptr) return;
  RenderTreeBuilder builder(BoxFactory::Instance(), *this, keepBoxes);
  builder.Build(*root);
  // The boxes are the last of a document's trees: blocks made ahead for more
  // would only add to the shown page's memory.
  tree_memory::GiveBackReadyBlocks();
  m_treeBuilt = true;
  m_layoutDue = true;
  // More boxes than the view could show at one to every 8 by 8 pixels (a
  // single letter takes more): the new page will scroll.
  const std::int64_t screenful = std::int64_t{m_viewSize.cx} * m_viewSize.cy / 64;
  m_expectsScrolling = !keepBoxes && screenful > 0 && static_cast<std::int64_t>(builder.BoxCount()) > screenful;
}

void DocumentView::Relayout() {
  if (!m_treeBuilt) return SetContentSize(0, 0);
  RenderBox* root = GetRootBox();
  m_layoutDue = false;
  if (m_expectsScrolling) {
    m_expectsScrolling = false;
    // The host hears first that the page scrolls: a scroll bar it shows
    // then narrows the view before the one layout, instead of after a
    // layout at the full width that would be thrown away. Narrowing the
    // view has laid the page out.
    const std::int32_t width = m_viewSize.cx;
    SetContentSize(width, m_viewSize.cy * 2);
    if (m_viewSize.cx != width) return;
  }
  ++m_layoutCount;
  if (root == nullptr) {
    PlaceWindows();
    return SetContentSize(m_viewSize.cx, m_viewSize.cy);
  }
  FloatContext floats;
  floats.Reset(m_viewSize.cx, m_viewSize.cy);
  BoxModelMemo boxModels;
  floats.m_boxModels = &boxModels;
  root->Prepare(floats);
  root->Layout(floats);
  const RECT outer = root->GetOuterRect();
  SetContentSize(outer.right - outer.left, outer.bottom - outer.top);
  PlaceWindows();
  if (FocusItem* focused = m_focusManager.Current()) focused->Focus();
  InvalidateAll();
}

void DocumentView::Redraw() {
  ClearBackBuffer();
  if (!m_treeBuilt) return;
  if (GetRootBox() != nullptr) PaintRect(m_visibleRect);
  RestoreScrollPosition();
}

void DocumentView::PaintRect(const RECT& rect) {
  RenderBox* root = GetRootBox();
  if (root == nullptr) return;
  // Boxes kept through a rebuild may still hold lines and cells of boxes
  // that went: only a layout makes the tree whole again.
  if (m_layoutDue) Relayout();
  m_visibleRect = rect;
  root->Paint();
  PlaceWindows();
}

void DocumentView::PlaceWindows() {
  for (PlacedWindow* box : m_placedWindows) box->PlaceWindow();
}

void DocumentView::SetContentSize(std::int32_t width, std::int32_t height) { m_contentSize = SIZE{width, height}; }

void DocumentView::SetViewSize(std::int32_t width, std::int32_t height) { m_viewSize = SIZE{width, height}; }

int DocumentView::OnKey(UINT key, UINT) {
  switch (key) {
    case VK_RETURN: return ExecuteOnFocused(FocusCommand::kActivate);
    case VK_DOWN: return MoveFocus(0);
    case VK_UP: return MoveFocus(1);
    case VK_RIGHT: return MoveFocus(2);
    case VK_LEFT: return MoveFocus(3);
    default:
      if (key >= '0' && key <= '9') return ActivateAccessKey(static_cast<char16_t>(key));
      return 0;
  }
}

int DocumentView::MoveFocus(int direction) {
  const bool forward = direction == 0 || direction == 2;
  const bool sameLine = direction == 2 || direction == 3;
  auto step = [&](bool peek) {
    return forward ? m_focusManager.Next(sameLine, peek) : m_focusManager.Previous(sameLine, peek);
  };
  FocusItem* candidate = step(true);
  if (candidate == nullptr || !candidate->IsFocusable()) return 0;
  if (FocusItem* current = m_focusManager.Current()) current->Blur(false);
  step(false);
  candidate->Focus();
  return 1;
}

void DocumentView::FocusNext() {
  FocusItem* old = m_focusManager.Current();
  FocusItem* next = m_focusManager.Next(false, false);
  if (old != nullptr) old->Blur(next == nullptr);
  if (next != nullptr) next->Focus();
}

void DocumentView::FocusPrevious() {
  FocusItem* old = m_focusManager.Current();
  FocusItem* previous = m_focusManager.Previous(false, false);
  if (old != nullptr) old->Blur(previous == nullptr);
  if (previous != nullptr) previous->Focus();
}

void DocumentView::SetFocusItem(FocusEntry* key) {
  FocusItem* old = m_focusManager.Current();
  m_focusManager.SetCurrent(key);
  FocusItem* now = m_focusManager.Current();
  if (now == old) return;
  if (old != nullptr) old->Blur(now == nullptr);
  if (now != nullptr) now->Focus();
}

int DocumentView::ExecuteOnFocused(int command) {
  FocusItem* focused = m_focusManager.Current();
  return focused != nullptr && focused->Execute(command) ? 1 : 0;
}

int DocumentView::ActivateAccessKey(char16_t digit) {
  AccessKeyTarget* target = m_document.GetViewLink()->FindAccessKey(digit);
  return target != nullptr && target->Activate() ? 1 : 0;
}

void DocumentView::RestoreKeyboardFocus() {
  FocusItem* focused = m_focusManager.Current();
  if (focused != nullptr && focused->HasWindow()) focused->ShowFocus();
}

bool DocumentView::IsCommandDisabled(int command) {
  bool disabled = true;
  switch (command) {
    case 11: case 12: case 13: case 15: case 16: case 17: case 18:
      if (FocusItem* focused = m_focusManager.Current()) disabled = focused->IsCommandDisabled(command);
      break;
    default:
      break;
  }
  if ((command == FocusCommand::kCopy || command == 18) && UpdateHasSelection()) disabled = false;
  if (command == FocusCommand::kSelectAll) disabled = false;
  return disabled;
}

void DocumentView::Cut() { ExecuteOnFocused(FocusCommand::kCut); }
void DocumentView::Paste() { ExecuteOnFocused(FocusCommand::kPaste); }

void DocumentView::Copy() {
  if (ExecuteOnFocused(FocusCommand::kCopy) == 0 && UpdateHasSelection()) CopyPageText();
}

int DocumentView::CopyPageText() {
  if (ExecuteOnFocused(FocusCommand::kCopy) != 0) return 1;
  RenderBox* root = GetRootBox();
  if (root == nullptr || !m_treeBuilt) return 0;
  ClipboardCollector& collector = ClipboardCollector::Instance();
  collector.Begin(m_selectionAnchor, m_selectionEnd);
  TextCollection request{m_selectionAnchor, m_selectionEnd, collector};
  root->CollectText(request);
  return collector.Finish() ? 1 : 0;
}

int DocumentView::FindText(WideStringView text, bool matchCase, bool wholeWord, bool backward) {
  m_matchStart = m_matchEnd = TextPosition();
  return FindInPage(text, matchCase, wholeWord, backward);
}

int DocumentView::FindInPage(WideStringView text, bool matchCase, bool wholeWord, bool backward) {
  auto* root = dynamic_cast<RootBox*>(GetRootBox());
  if (root == nullptr || !m_treeBuilt) return 0;
  ClearSelection();
  return root->FindText(text, m_matchStart, m_matchEnd, matchCase, wholeWord, backward);
}
void DocumentView::Undo() { ExecuteOnFocused(FocusCommand::kUndo); }

void DocumentView::SelectAll() {
  if (ExecuteOnFocused(FocusCommand::kSelectAll) != 0) return;
  BeginSelection(POINT{0, 0});
  ExtendSelection(POINT{m_contentSize.cx, m_contentSize.cy}, kPrimaryButton);
  OnClick(POINT{0, 0});
}

void DocumentView::ClearSelection() {
  SelectRange(POINT{0, 0}, POINT{0, 0});
  m_hasSelection = false;
}

void DocumentView::BeginSelection(POINT point) {
  bool changed = false;
  if (FocusItem* focused = m_focusManager.Current()) {
    focused->Blur(false);
    m_focusManager.SetCurrent(nullptr);
    changed = true;
  }
  // A word selected by a double tap is cleared too, also before any drag.
  if (m_selectionAnchor.x != -1 || m_hasSelection) {
    ClearSelection();
    changed = true;
  }
  if (changed) InvalidateAll();
  m_selectionAnchor = point;
}

void DocumentView::ExtendSelection(POINT point, UINT buttons) {
  if (m_selectionAnchor.y == -1 || (buttons & kPrimaryButton) == 0) return;
  m_selectionEnd = point;
  SelectRange(m_selectionAnchor, point);
  RenderBox* root = GetRootBox();
  m_hasSelection = root != nullptr && root->HasSelection();
  InvalidateAll();
}

bool DocumentView::OnClick(POINT) {
  UpdateHasSelection();
  m_selectionAnchor = POINT{0, -1};
  return m_hasSelection;
}

void DocumentView::SelectAtPoint(POINT point) {
  if (m_selectionAnchor.x != -1 || m_hasSelection) ClearSelection();
  Node* root = RootNode();
  if (root == nullptr) return;
  if (RenderBox* box = RenderBox::FindBoxAt(point, *root)) box->SelectAt(point);
  UpdateHasSelection();
}

void DocumentView::SelectRange(POINT from, POINT to) {
  if (RenderBox* root = GetRootBox()) root->SelectRange(from, to);
}

bool DocumentView::UpdateHasSelection() {
  if (!m_hasSelection) {
    RenderBox* root = GetRootBox();
    m_hasSelection = root != nullptr && root->HasSelection();
  }
  return m_hasSelection;
}

bool DocumentView::IsVisible(const FocusRect& rect) const {
  const RECT& visible = m_visibleRect;
  return rect.left < visible.right && visible.left < rect.right && rect.top < visible.bottom &&
         visible.top < rect.bottom;
}

void DocumentView::ShowFocusedRect(const FocusRect& rect) {
  HWND host = GetHostWindow();
  if (host == nullptr) return;
  PostMessageW(host, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetFocusKeeper()), 1);
  PostShowRect(host, RECT{rect.left, rect.top, rect.right, rect.bottom});
}

Node* DocumentView::NodeAtPoint(POINT point) {
  Node* root = RootNode();
  if (root == nullptr || !m_treeBuilt) return nullptr;
  RenderBox* box = RenderBox::FindBoxAt(point, *root);
  if (box == nullptr) return nullptr;
  if (Node* area = box->AreaAt(point)) return area;
  return &box->GetNode();
}

Node* DocumentView::LinkAtPoint(POINT point) {
  Node* node = NodeAtPoint(point);
  return node != nullptr ? node->GetLinkAncestor() : nullptr;
}

void DocumentView::SetCursorAtPoint(POINT point) {
  GraphicsFactory* factory = GetGraphicsFactory();
  if (factory == nullptr) return;
  int cursor = 0;
  if (Node* node = NodeAtPoint(point)) {
    const ComputedStyle* style = node->GetComputedStyle();
    const int hint = style != nullptr ? style->GetCursor() : 0;
    cursor = hint == kCursorHintAnchor ? 3 : hint == kCursorHintText ? 13 : 0;
  }
  factory->GetCursorSet().SetCursor(cursor);
}
