/*
 * Brings a page from markup to painted pixels inside the constructor, so a test can ask for boxes
 * at once. The view is attached and given its user sheet before the node tree is built, and the
 * boxes are then built, laid out and painted in that order. Lookups go through the document's
 * current node tree, so they follow a rebuilt page.
 */
#include "render/tests/render_fixture.h"

#include <fstream>
#include <sstream>

#include "base/text/text_conversion.h"
#include "markup/dom/node_tree.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/ui/windows.h"
#include "render/box_dump.h"
#include "render/render_box.h"
#include "render/view_snapshot.h"

// The header's extern declaration gives this const array external linkage; !important lets it win
// over the fonts a page names.
const char16_t kTestFaceSheet[] = u"* { font-family: \"Marlix Test\" !important }";

// Binary mode keeps PNG bytes intact. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(MARLIX_SOURCE_DIR) + "/render/tests/data/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

RenderedPage::RenderedPage(const std::string& markup, const PageOptions& options) {
  document.Clear();
  view = CreateWindowView(document, controller);
  document.SetView(view.get());
  document.SetUrl(options.url);
  window = std::make_unique<PageWindow>(*view, RECT{0, 0, options.width, options.height});
  view->SetUserStyleSheet(options.userSheet);
  document.Load(ParseMarkupText(markup));
  document.BuildNodeTree("");
  Show(false);
}

// The window was made on a reference to the view, so it goes first.
RenderedPage::~RenderedPage() {
  window.reset();
  view.reset();
  document.SetView(nullptr);
}

void RenderedPage::Show(bool keepBoxes) {
  view->BuildRenderTree(keepBoxes);
  view->Relayout();
  view->Redraw();
}

std::string RenderedPage::Dump() const {
  Node* root = Root();
  return root != nullptr ? DumpBoxTree(*root) : std::string();
}

Node* RenderedPage::Root() const {
  NodeTree* tree = document.GetNodeTree();
  return tree != nullptr ? tree->GetRoot() : nullptr;
}

Node* RenderedPage::Find(const std::string& id) const {
  NodeTree* tree = document.GetNodeTree();
  return tree != nullptr ? tree->FindById(NarrowToWide(id)) : nullptr;
}

// The :: is needed: inside the class the member's name hides the free function.
RenderBox* RenderedPage::BoxOf(const std::string& id) const { return ::BoxOf(Find(id)); }

std::vector<std::uint32_t> RenderedPage::Pixels() {
  window->PaintNow();
  return CaptureView(*view).pixels;
}

// Empties the thread's queue and returns without waiting for more.
void RenderedPage::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
