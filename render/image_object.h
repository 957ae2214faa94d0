// The picture an image box holds: loaded (a picture is present) and
// selected flags, the source (a built-in resource ":N" or a local path; an
// empty text for pictures that arrive as downloaded bytes), and the view.
#pragma once

#include <cstdint>

#include "markup/view/view_links.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/wide_string.h"

class DocumentView;

class ImageObject : public ImageObjectLink {
 public:
  // Keeps ":N" as it is; anything else becomes a local path when both the
  // document and the source are file URLs, else the empty text.
  ImageObject(WideStringView source, DocumentView& view);

  // Draws the picture into the view's memory DC at the rectangle (page
  // coordinates), with the selection mark over it when selected.
  virtual void Draw(const RECT& rect) = 0;
  // The display size.
  virtual std::int32_t GetWidth() = 0;
  virtual std::int32_t GetHeight() = 0;
  // -1 for a side keeps the aspect ratio.
  virtual void SetSize(std::int32_t width, std::int32_t height) = 0;

  // Reads the picture the source names; nothing when loaded already or
  // without a source. True when a picture is present.
  bool Load();
  // Downloaded bytes: the picture they decode to replaces the present one.
  void SetData(const unsigned char* bytes, std::size_t length) override;

  bool IsLoaded() const { return m_loaded; }
  bool IsSelected() const { return m_selected; }
  void SetSelected(bool selected) { m_selected = selected; }
  const WideString& GetSource() const { return m_source; }

 protected:
  virtual bool LoadSource() = 0;
  virtual bool Decode(const unsigned char* bytes, std::size_t length) = 0;

  DocumentView& m_view;

 private:
  bool m_loaded = false;
  bool m_selected = false;
  WideString m_source;
};
