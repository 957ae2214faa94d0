// The window-backed document view, made by the render subsystem.
#pragma once

#include "platform/ui/ui_types.h"
#include "render/document_view.h"

class Document;
class DocumentOwner;

class WindowView : public DocumentView {
 public:
  // The browser view window that hosts the view: the loader's private
  // messages and the page timers go there.
  virtual HWND GetHostWindow() = 0;
};

// A new view of the document for its controller, owned by the caller.
std::unique_ptr<WindowView> CreateWindowView(Document& document, DocumentOwner& controller);
