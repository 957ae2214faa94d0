#include "tools/mx-page/page_view.h"

#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "render/box_dump.h"
#include "render/page_window.h"
#include "render/view_controller.h"
#include "render/view_snapshot.h"
#include "render/window_view.h"

namespace {

constexpr int kHandsetHeight = 320;

// Links are not followed: the tool shows one page.
class StillController : public ViewController {
 public:
  void GetEntryScroll(std::int32_t& x, std::int32_t& y) override { x = y = 0; }
  void OpenUrl(const WideString&, bool, std::uint32_t) override {}
  void ActivateElement(Node*, int) override {}
};

}  // namespace

bool ShowPage(Document& document, int width, bool printBoxes, const std::string& png, std::ostream& out,
              std::string* error) {
  StillController controller;
  std::unique_ptr<WindowView> view = CreateWindowView(document, controller);
  document.SetView(view.get());
  bool written = true;
  {
    PageWindow window(*view, RECT{0, 0, width, kHandsetHeight}, nullptr, 0);
    // The styles get their fonts from the view.
    view->RestyleAll();
    view->BuildRenderTree(false);
    view->Relayout();
    view->Redraw();
    NodeTree* tree = document.GetNodeTree();
    if (printBoxes && tree != nullptr && tree->GetRoot() != nullptr) out << DumpBoxTree(*tree->GetRoot());
    if (!png.empty()) written = WriteViewPng(*view, png, error);
  }
  view.reset();
  document.SetView(nullptr);
  return written;
}
