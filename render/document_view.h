// The abstract view of one document: what the document model calls (its
// link) and what the render subsystem adds. The window view implements it.
#pragma once

#include "markup/view/view_links.h"

class GraphicsFactory;

class DocumentView : public DocumentViewLink {
 public:
  virtual GraphicsFactory* GetGraphicsFactory() = 0;
};
