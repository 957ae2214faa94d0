// The abstract view of one document: the page geometry (content size, view
// size, the page rectangle shown or painted), the text selection and the
// link between the keys and the document's focus order. It builds the
// render tree, lays it out, paints it and asks it for hit tests and
// selections. Whatever needs a window, a device context, scrolling or
// timers is left to the window view.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "markup/dom/focus_item.h"
#include "markup/view/view_links.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "render/image/image_owner.h"
#include "render/text_finder.h"
#include "render/text_selection.h"

class Document;
class FocusEntry;
class FocusManager;
class GraphicsFactory;
class Node;
class PlacedWindow;
class RenderBox;
class ViewController;

class TextBox;

class DocumentView : public DocumentViewLink, public ImageOwner {
 public:
  DocumentView(Document& document, ViewController& controller);
  // Drops the boxes, which point at the view.
  ~DocumentView() override;
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;

  // Window operations.
  virtual HDC GetMemoryDC() = 0;
  // Brackets painting: page coordinates land in the back buffer.
  virtual void BeginDraw() = 0;
  virtual void EndDraw() = 0;
  virtual void ClearBackBuffer() = 0;
  virtual void SetContentSize(std::int32_t width, std::int32_t height);
  virtual void SetViewSize(std::int32_t width, std::int32_t height);
  virtual void RelayoutToView() = 0;
  virtual void InvalidateRect(const RECT& pageRect) = 0;
  virtual void InvalidateAll() = 0;
  // Makes `rect` the visible rectangle and paints the page into it (laying
  // a rebuilt tree out first), then places the windows of the boxes.
  virtual void PaintRect(const RECT& rect);
  virtual void RestoreScrollPosition() = 0;
  virtual GraphicsFactory* GetGraphicsFactory() = 0;
  virtual void UpdateWindow() {}
  // The end of a tap or a drag; whether the page has a selection.
  virtual bool OnClick(POINT point);
  virtual int GetDpi() = 0;
  virtual double GetZoom() = 0;
  virtual void SetZoom(double zoom) = 0;
  // The host window (parent of native controls, target of focus requests)
  // and the hidden button that holds the keyboard focus for page items.
  virtual HWND GetHostWindow() = 0;
  virtual HWND GetFocusKeeper() = 0;

  // DocumentViewLink.
  void RestyleAll() override;
  // Clears the focus; without keepBoxes makes a box for every node that
  // needs one; with it keeps the boxes that still fit their node's display
  // and replaces or drops the others with their subtrees. Nothing is
  // painted from the new tree before it has been laid out.
  void BuildRenderTree(bool keepBoxes) override;
  // Lays the tree out and places the windows of the boxes.
  void Relayout() override;
  void Redraw() override;
  std::int32_t GetContentHeight() override { return m_contentSize.cy; }
  std::int32_t GetViewHeight() override { return m_viewSize.cy; }
  void CreateFont(ComputedStyle& style) override;
  // A still picture for the document's style-sheet images, drawn for this view.
  std::unique_ptr<AnimatedImageLink> CreateAnimatedImage() override;

  // ImageOwner: pictures are drawn into the memory DC, a new frame
  // repaints the whole view, and every picture of the page shown here draws
  // on one budget: the pictures of a page that was replaced give theirs back
  // as they go.
  HDC GetOwnerDC() override { return GetMemoryDC(); }
  void OnFrameChanged() override { InvalidateAll(); }
  std::shared_ptr<PictureBudget> GetPictureBudget() override { return m_pictureBudget; }

  // Parses the text as the user style sheet ("ui.css", all media) and restyles.
  void SetUserStyleSheet(WideStringView text);

  const RECT& GetVisibleRect() const { return m_visibleRect; }
  // Whether a focus item's page rectangle meets the visible rectangle.
  bool IsVisible(const FocusRect& rect) const;
  // A focus item took the focus: the keyboard focus rests on the page and
  // the host window is asked to bring the item's rectangle into view.
  void ShowFocusedRect(const FocusRect& rect);
  std::int32_t GetContentWidth() const { return m_contentSize.cx; }
  std::int32_t GetViewWidth() const { return m_viewSize.cx; }
  Document& GetDocument() const { return m_document; }
  ViewController& GetController() const { return m_controller; }
  bool IsTreeBuilt() const { return m_treeBuilt; }
  // The box of the card or body shown, or null.
  RenderBox* GetRootBox() const;
  // Counts the layouts; a box prepared in the last one has its count.
  std::uint32_t GetLayoutCount() const { return m_layoutCount; }
  // The boxes with windows of their own, placed after each layout and paint.
  void AddPlacedWindow(PlacedWindow* box) { m_placedWindows.insert(box); }
  void RemovePlacedWindow(PlacedWindow* box) { m_placedWindows.erase(box); }

  // Keys: 1 when the key was used; 0 lets the host scroll.
  int OnKey(UINT key, UINT flags);
  // 0 down, 1 up, 2 right, 3 left; 0 when no focusable item is there.
  int MoveFocus(int direction);
  void FocusNext();
  void FocusPrevious();
  void SetFocusItem(FocusEntry* key);
  int ExecuteOnFocused(int command);
  int ActivateAccessKey(char16_t digit);
  void RestoreKeyboardFocus();
  bool IsCommandDisabled(int command);
  void Cut();
  // The focused item's copy, else the selected page text.
  void Copy();
  void Paste();
  void Undo();
  void SelectAll();

  // The focused item's copy first; else puts the selected page text on
  // the clipboard. 1 when done.
  int CopyPageText();

  // Find in page: FindText starts at the page's start (its end backwards),
  // FindInPage goes on from the last match. Nonzero when a match was found
  // and selected.
  int FindText(WideStringView text, bool matchCase, bool wholeWord, bool backward);
  virtual int FindInPage(WideStringView text, bool matchCase, bool wholeWord, bool backward);
  const TextPosition& GetMatchStart() const { return m_matchStart; }
  const TextPosition& GetMatchEnd() const { return m_matchEnd; }

  // Pointer input, in page coordinates.
  void BeginSelection(POINT point);
  // `buttons`: 2 primary, 4 secondary, 8 middle, 16 Ctrl, 32 Shift.
  void ExtendSelection(POINT point, UINT buttons);
  void SelectAtPoint(POINT point);
  void SelectRange(POINT from, POINT to);
  bool UpdateHasSelection();
  POINT GetSelectionAnchor() const { return m_selectionAnchor; }
  // The selections of the text boxes that hold one (a box keeps a flag).
  TextSelection GetTextSelection(const TextBox* box) const;
  // A start below 0 drops the box's selection.
  void SetTextSelection(const TextBox* box, TextSelection selection);

  // The node under the point (an image-map area's node when one is there).
  Node* NodeAtPoint(POINT point);
  Node* LinkAtPoint(POINT point);
  bool HasLinkAtPoint(POINT point) { return LinkAtPoint(point) != nullptr; }
  void SetCursorAtPoint(POINT point);

 protected:
  Node* RootNode() const;
  void ClearSelection();
  void PlaceWindows();

  Document& m_document;
  ViewController& m_controller;
  FocusManager& m_focusManager;
  RECT m_visibleRect{0, 0, 0, 0};
  bool m_treeBuilt = false;
  // A new tree too big for one screen: its first layout tells the host
  // beforehand that the page scrolls.
  bool m_expectsScrolling = false;
  // Set by a rebuild, cleared by the layout that follows it.
  bool m_layoutDue = false;
  std::uint32_t m_layoutCount = 0;
  std::unordered_set<PlacedWindow*> m_placedWindows;
  SIZE m_contentSize{0, 0};
  SIZE m_viewSize{0, 0};
  POINT m_selectionAnchor{-1, -1};
  POINT m_selectionEnd{0, 0};
  bool m_hasSelection = false;
  std::unordered_map<const TextBox*, TextSelection> m_textSelections;
  TextPosition m_matchStart;
  TextPosition m_matchEnd;
  std::shared_ptr<PictureBudget> m_pictureBudget = std::make_shared<PictureBudget>();
};
