#include "tools/mx-page/page_view.h"

#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "render/box_dump.h"
#include "render/view_snapshot.h"
#include "tools/mx-page/page_host.h"

bool ShowPage(PageHost& host, bool printBoxes, const std::string& png, std::ostream& out, std::string* error) {
  NodeTree* tree = host.GetDocument().GetNodeTree();
  if (printBoxes && tree != nullptr && tree->GetRoot() != nullptr) out << DumpBoxTree(*tree->GetRoot());
  return png.empty() || WriteWindowPng(host.GetFrame(), png, error);
}
