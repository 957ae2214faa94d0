// The box of an img element: a replaced box that shows its picture, or its
// alternative text in a box 10 pixels larger while the picture is missing,
// and that holds the picture's image-map areas. The image node gets a
// pointer to the box's image object, so that bytes downloaded later reach
// it; the box takes it back before the object goes.
#pragma once

#include <memory>

#include "render/image_map.h"
#include "render/replaced_box.h"

class ImageNode;
class ImageObject;

class ImageBox : public ReplacedBox {
 public:
  ImageBox(DocumentView& view, ImageNode& node);
  ~ImageBox() override;

  BoxKind Kind() const override { return BoxKind::kImage; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void PaintAt(const RECT& rect) override;
  // Marks the picture selected when the range's rectangle overlaps it.
  void SelectRange(POINT from, POINT to) override;
  // A selected picture is not part of copied text.
  bool HasSelection() override { return false; }
  Node* AreaAt(POINT point) override;

  ImageObject* GetImageObject() const { return m_object.get(); }
  ImageMap& GetImageMap() { return m_map; }
  ImageNode& GetImageNode() const { return m_imageNode; }

 private:
  bool IsLoaded() const;

  ImageNode& m_imageNode;
  std::unique_ptr<ImageObject> m_object;
  ImageMap m_map;
};
