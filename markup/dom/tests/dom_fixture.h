// Loads fixture pages into a Document for the document-model tests, with a
// fake owner and view, and dumps node trees as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/dom/node.h"
#include "markup/tree/parse_tree_builder.h"
#include "markup/view/view_links.h"

std::string ReadFixture(const std::string& name);
// Parses markup text into a parse tree.
std::unique_ptr<ParseTreeBuilder> ParseMarkup(const std::string& text);

class FakeOwner : public DocumentOwner {
 public:
  void Submit(const char*, const char*, const char*, std::size_t, bool, SubmittedPassword) override {}
  void ActivateElement(Node* element, int) override { activated.push_back(element); }
  bool IsVisited(const char*) override { return false; }
  std::vector<Node*> activated;
};

class FakeView : public DocumentViewLink {
 public:
  void RestyleAll() override {}
  void BuildRenderTree(bool) override {}
  void Relayout() override {}
  void Redraw() override {}
  void ScrollIntoView(Node* node, bool) override { scrolledTo.push_back(node); }
  void ScrollTo(ViewPoint point) override { position = point; }
  ViewPoint GetScrollPosition() override { return position; }
  std::int32_t GetContentHeight() override { return 1000; }
  std::int32_t GetViewHeight() override { return 101; }
  void ScrollLines(int) override {}
  void CreateFont(ComputedStyle&) override {}
  std::unique_ptr<AnimatedImageLink> CreateAnimatedImage() override;

  std::vector<Node*> scrolledTo;
  ViewPoint position;
  int decoded = 0;  // bytes passed to pictures this view made
};

// A document loaded from text at a URL, its card built.
struct LoadedDocument {
  explicit LoadedDocument(const std::string& text, const std::string& url = "http://example.test/dir/page",
                          const char* card = "");
  FakeOwner owner;
  FakeView view;
  Document document{&owner};
};

// One line per node, indented two spaces per level: the element name (or
// "#text" with the text in quotes) and the id.
std::string DumpNodes(const Node* root);
