// The client-side image map of one image box: the regions of the picture
// made from the a or area elements of the map its usemap names (whichever
// kind comes first in the map), each a focus item that the key navigation
// can focus when its node is a link, that outlines itself over the picture
// while focused, answers hit tests and follows its link when activated.
// Coordinates are picture pixels; rectangles and hit tests are computed in
// 64 bits, so coordinates up to the 32-bit limits cannot overflow.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "markup/dom/focus_item.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/wide_string.h"

class DocumentView;
class FocusEntry;
class FocusManager;
class ImageBox;
class ImageMap;
class Node;

enum AreaShape : std::int32_t {
  kShapeDefault = 0,
  kShapeRect = 1,
  kShapeCircle = 2,
  kShapePoly = 3,
};

// Reads one number of a coords text at `cursor` and moves past the next
// ","; false at the end, without digits, or at the 32-bit limits.
bool ParseCoordinate(const char16_t*& cursor, const char16_t* end, std::int32_t& number);

// The part of an area that follows its link.
class MapAreaItem : public FocusItem {
 public:
  MapAreaItem(Node& node, ImageMap& map, AreaShape shape, std::vector<std::int32_t> coords)
      : m_node(node), m_map(map), m_shape(shape), m_coords(std::move(coords)) {}
  // Activates the area's node, whatever the command.
  bool Execute(int command) override;
  Node& GetNode() const { return m_node; }

 protected:
  Node& m_node;
  ImageMap& m_map;
  AreaShape m_shape;
  std::vector<std::int32_t> m_coords;
};

class ImageMapArea : public MapAreaItem {
 public:
  ImageMapArea(Node& node, ImageMap& map, AreaShape shape, std::vector<std::int32_t> coords, DocumentView& view)
      : MapAreaItem(node, map, shape, std::move(coords)), m_view(view) {}

  // The focus key the area is bound to, or null.
  FocusEntry* GetFocusKey() const { return m_focusKey; }
  void SetFocusKey(FocusEntry* key) { m_focusKey = key; }

  void Focus() override;
  void Blur(bool repaint) override;
  // The outline in the node's left border colour, width and style.
  void ShowFocus() override;
  bool IsFocusable() override;
  // Page coordinates; also kept as the last rectangle.
  FocusRect GetRect() override;
  bool HitTest(POINT point);

 private:
  struct PagePoint {
    std::int64_t x = 0, y = 0;
  };
  // The polygon's points on the page, closed.
  std::vector<PagePoint> PagePolygon() const;
  POINT Origin() const;

  DocumentView& m_view;
  FocusRect m_lastRect;
  FocusEntry* m_focusKey = nullptr;
};

class ImageMap {
 public:
  ImageMap(DocumentView& view, ImageBox& box, FocusManager* focusManager)
      : m_view(view), m_box(box), m_focusManager(focusManager) {}
  ~ImageMap() { Clear(); }
  ImageMap(const ImageMap&) = delete;
  ImageMap& operator=(const ImageMap&) = delete;

  // With `build` set and a map node, makes the areas anew from the map.
  void Build(bool build, Node* mapNode, std::int32_t imageWidth, std::int32_t imageHeight);
  // Unbinds the areas from their focus keys and drops them. It reads no
  // area node: while a page's nodes go, the map's may go first.
  void Clear();
  // The first area in list order under the page point.
  ImageMapArea* AreaAt(POINT point);
  // Outlines the focused area.
  void ShowFocus();

  void SetFocused(ImageMapArea* area) { m_focused = area; }
  ImageMapArea* GetFocused() const { return m_focused; }
  ImageBox& GetBox() const { return m_box; }
  DocumentView& GetView() const { return m_view; }

 private:
  void MakeArea(Node& node, std::int32_t imageWidth, std::int32_t imageHeight);

  std::vector<std::unique_ptr<ImageMapArea>> m_areas;
  ImageMapArea* m_focused = nullptr;
  DocumentView& m_view;
  ImageBox& m_box;
  FocusManager* m_focusManager;
};
