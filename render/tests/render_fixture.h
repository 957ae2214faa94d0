// Pages for the render tests: markup parsed into a document, shown by a
// real window view in a PageWindow of a chosen size, with the platform's
// fixed test face forced by a user style sheet, so that every measure is
// exact. The controller records what the view asked of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "render/page_window.h"
#include "render/view_controller.h"
#include "render/window_view.h"

class RenderBox;

class FakeController : public DocumentOwner, public ViewController {
 public:
  void Submit(const char*, const char*, const char*, std::size_t, bool, SubmittedPassword) override {}
  void ActivateElement(Node* element, int) override { activated.push_back(element); }
  bool IsVisited(const char*) override { return false; }
  void GetEntryScroll(std::int32_t& x, std::int32_t& y) override {
    x = entryScroll.x;
    y = entryScroll.y;
  }
  void OpenLink(const WideString& href) override { opened.push_back(platform::ToUtf8(href)); }

  std::vector<Node*> activated;
  std::vector<std::string> opened;
  POINT entryScroll{0, 0};
};

// Forces the test face everywhere.
extern const char16_t kTestFaceSheet[];

struct PageOptions {
  int width = 240;
  int height = 320;
  std::string url = "http://example.test/page";
  // The user sheet; the test face unless a test wants a real font.
  std::u16string userSheet = kTestFaceSheet;
};

class RenderedPage {
 public:
  explicit RenderedPage(const std::string& markup, const PageOptions& options = PageOptions());
  ~RenderedPage();

  // Builds the render tree anew (keepBoxes as the controller passes it),
  // lays out and paints.
  void Show(bool keepBoxes = false);
  std::string Dump() const;
  Node* Root() const;
  // The last node with the id.
  Node* Find(const std::string& id) const;
  RenderBox* BoxOf(const std::string& id) const;
  // Paints the window now and answers its pixels (0xRRGGBB).
  std::vector<std::uint32_t> Pixels();
  void Pump();

  FakeController controller;
  Document document{&controller};
  std::unique_ptr<WindowView> view;
  std::unique_ptr<PageWindow> window;
};

std::string ReadTestData(const std::string& name);
