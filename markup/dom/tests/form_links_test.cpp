#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "markup/dom/form_links.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/tests/dom_fixture.h"

namespace {

class FakeForm : public ElementNode, public FormNodeLink {
 public:
  using ElementNode::ElementNode;
  void AddControl(Node* control) override { controls.push_back(control); }
  std::vector<Node*> controls;
};

class FakeControl : public ElementNode, public FormControlLink {
 public:
  FakeControl(Document* document, Element* element, FormNodeKind kind) : ElementNode(document, element), kind(kind) {}
  void SetForm(FormNodeLink* link) override { form = link; }
  FormNodeKind kind;
  FormNodeLink* form = nullptr;
};

class FakeFormFactory : public FormNodeFactory {
 public:
  std::unique_ptr<Node> CreateFormNode(FormNodeKind kind, Document* document, Element* element) override {
    if (kind == FormNodeKind::kForm) return std::make_unique<FakeForm>(document, element);
    return std::make_unique<FakeControl>(document, element, kind);
  }
};

TEST(FormLinks, ControlsJoinTheirFormInDocumentOrder) {
  FakeOwner owner;
  FakeFormFactory factory;
  Document doc(&owner);
  doc.SetFormNodeFactory(&factory);
  doc.Clear();
  doc.SetUrl("http://example.test/");
  doc.Load(ParseMarkup(
      "<html><body><form action=\"x\"><p><input name=\"a\" type=\"File\"/><input name=\"f\" type=\"file\"/>"
      "<select name=\"s\"><option>1</option></select><textarea name=\"t\"></textarea></p></form></body></html>"));
  doc.BuildNodeTree("");
  FakeForm* form = nullptr;
  std::vector<FakeControl*> controls;
  ForEachNode(doc.GetNodeTree()->GetRoot(), [&](Node* node) {
    if (auto* f = dynamic_cast<FakeForm*>(node)) form = f;
    if (auto* c = dynamic_cast<FakeControl*>(node)) controls.push_back(c);
  });
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(controls.size(), 5u);
  EXPECT_EQ(controls[0]->kind, FormNodeKind::kInput);  // "File" is not exactly "file"
  EXPECT_EQ(controls[1]->kind, FormNodeKind::kFileInput);
  EXPECT_EQ(controls[2]->kind, FormNodeKind::kSelect);
  EXPECT_EQ(controls[3]->kind, FormNodeKind::kOption);
  EXPECT_EQ(controls[4]->kind, FormNodeKind::kTextArea);
  EXPECT_EQ(form->controls, (std::vector<Node*>{controls[0], controls[1], controls[2], controls[4]}));
  EXPECT_EQ(controls[1]->form, form);
}

TEST(FormLinks, WithoutFactoryFormsStillHoldTheirContent) {
  LoadedDocument loaded("<html><body><form action=\"x\"><p>text<input name=\"a\"/></p></form></body></html>");
  EXPECT_EQ(DumpNodes(loaded.document.GetNodeTree()->GetRoot()),
            "body\n  form\n    p\n      #text \"text\"\n      input\n  p\n");
}

TEST(ResourceLookup, LoaderThreadsQueryWhileThePageChanges) {
  LoadedDocument loaded(ReadFixture("page.xhtml"));
  ResourceMap& resources = loaded.document.GetResources();
  const std::uint64_t first = resources.Find("http://example.test/dir/a.css")->GetSerial();
  std::atomic<bool> stop{false};
  std::atomic<int> found{0};
  std::thread loader([&] {
    while (!stop) {
      for (std::uint64_t serial = first; serial < first + 200; ++serial) {
        if (auto url = resources.LookupUrl(serial)) found += url->empty() ? 0 : 1;
      }
    }
  });
  const std::string page = ReadFixture("page.xhtml");
  for (int i = 0; i < 50; ++i) loaded.document.Load(ParseMarkup(page));
  stop = true;
  loader.join();
  EXPECT_EQ(resources.GetEntries().size(), 3u);
  EXPECT_FALSE(resources.IsLive(first));
}

}  // namespace
