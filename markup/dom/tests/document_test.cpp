#include <gtest/gtest.h>

#include <set>

#include "markup/document/card_events.h"
#include "markup/dom/anchor_node.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/simple_nodes.h"
#include "markup/dom/table_node.h"
#include "markup/dom/tests/dom_fixture.h"
#include "markup/dom/text_node.h"

namespace {

using platform::ToUtf8;

std::string Utf8(WideStringView text) { return ToUtf8(text); }

Node* ById(Document& document, const char16_t* id) { return document.GetNodeTree()->FindById(id); }

std::vector<Node*> NodesOf(Document& document, ElementId id) {
  std::vector<Node*> found;
  ForEachNode(document.GetNodeTree()->GetRoot(), [&](Node* node) {
    if (node->GetElementId() == id) found.push_back(node);
  });
  return found;
}

std::string TextOf(Node* node) {
  std::string out;
  ForEachNode(node, [&](Node* n) {
    if (auto* text = dynamic_cast<TextNode*>(n)) out += Utf8(text->GetText());
  });
  return out;
}

// --- WML decks: variables, new context, card events ---

class WmlDeck : public ::testing::Test {
 protected:
  void Enter(const char* card, bool entering = true) {
    doc.BuildNodeTree(card, entering);
  }
  std::string CardText() { return TextOf(doc.GetNodeTree()->GetRoot()); }

  LoadedDocument loaded{ReadFixture("vars.wml"), "http://example.test/deck.wml"};
  Document& doc = loaded.document;
};

TEST_F(WmlDeck, TextSubstitutesVariablesWithEscapes) {
  doc.GetVariables().Set(u"name", u"a b");
  Enter("first");
  EXPECT_EQ(CardText(), "Hello a b and a%20b $ ");
  doc.GetVariables().Set(u"name", u"c");
  doc.GetNodeTree()->Refresh();
  EXPECT_EQ(CardText(), "Hello c and c $ ");
}

TEST_F(WmlDeck, EmptyOrUnknownCardNameShowsFirstCard) {
  for (const char* name : {"", "nosuch"}) {
    Enter(name);
    ASSERT_NE(doc.GetNodeTree()->GetRoot(), nullptr);
    EXPECT_EQ(Utf8(doc.GetNodeTree()->GetRoot()->GetId()), "first") << name;
  }
  doc.BuildNodeTree(nullptr);
  EXPECT_EQ(Utf8(doc.GetNodeTree()->GetRoot()->GetId()), "first");
  EXPECT_EQ(doc.CountCards(), 2);
}

TEST_F(WmlDeck, NewContextClearsOnlyWhenEntered) {
  doc.GetVariables().Set(u"name", u"kept");
  Enter("fresh", false);  // the refresh task re-enters without clearing
  EXPECT_EQ(CardText(), "  [kept]o ");
  doc.SetEncoding(4);  // re-reading the texts keeps the context
  EXPECT_EQ(CardText(), "  [kept]o ");
  EXPECT_EQ(doc.GetVariables().Size(), 1u);
  Enter("fresh");
  EXPECT_EQ(doc.GetVariables().Size(), 0u);
  EXPECT_EQ(CardText(), "  []o ");
  doc.GetVariables().Set(u"name", u"set");
  Enter("first");  // a card without newcontext keeps them
  EXPECT_EQ(doc.GetVariables().Size(), 1u);
}

TEST_F(WmlDeck, CardEventsDeckThenCard) {
  Enter("first");
  CardEventSources& first = doc.GetNodeTree()->GetCardEvents();
  ASSERT_NE(first.Get(CardEventSources::kOnEnterForward), nullptr);
  EXPECT_EQ(first.Get(CardEventSources::kOnEnterForward)->Id(), ElemWmlTemplate);
  ASSERT_NE(first.Get(CardEventSources::kOnEnterBackward), nullptr);
  EXPECT_EQ(first.Get(CardEventSources::kOnEnterBackward)->Id(), ElemWmlOnevent);
  EXPECT_EQ(first.Get(CardEventSources::kOnTimer), nullptr);  // second onevent of the template
  EXPECT_EQ(first.Get(CardEventSources::kTimer), nullptr);

  Enter("fresh");
  CardEventSources& fresh = doc.GetNodeTree()->GetCardEvents();
  EXPECT_EQ(fresh.Get(CardEventSources::kOnEnterForward)->Id(), ElemWmlOnevent);
  EXPECT_EQ(fresh.Get(CardEventSources::kOnTimer)->Id(), ElemWmlCard);  // the option's onevent is not collected
  EXPECT_EQ(fresh.Get(CardEventSources::kTimer)->Id(), ElemWmlTimer);
  EXPECT_EQ(fresh.Get(CardEventSources::kMetaRefreshEvent), nullptr);
}

// --- XHTML pages ---

class XhtmlPage : public ::testing::Test {
 protected:
  LoadedDocument loaded{ReadFixture("page.xhtml")};
  Document& doc = loaded.document;
};

TEST_F(XhtmlPage, ResourcesStyleSheetsAndMeta) {
  std::set<std::string> keys;
  for (const auto& [key, entry] : doc.GetResources().GetEntries()) keys.insert(key);
  // One entry per picture URL without fragment, one for img without src, the
  // one stylesheet link that passes the test; no file: resource for an http page.
  EXPECT_EQ(keys, (std::set<std::string>{"", "http://example.test/dir/a.css", "http://example.test/dir/pic.png"}));
  EXPECT_EQ(Utf8(doc.GetResources().Find("")->m_alt), "none");
  EXPECT_EQ(doc.GetResources().Find("http://example.test/dir/a.css")->m_order.m_order, 1u);
  EXPECT_EQ(doc.GetStyleSheetSet()->Sheets().size(), 1u);
  EXPECT_EQ(doc.GetImageWaiters().count("http://example.test/dir/pic.png"), 2u);
  ASSERT_NE(doc.GetMetaRefresh(), nullptr);
  EXPECT_EQ(doc.GetNodeTree()->GetCardEvents().Get(CardEventSources::kMetaRefreshTimer), doc.GetMetaRefresh());
  EXPECT_EQ(Utf8(doc.GetNodeTree()->GetTitle()), "My Page ");
}

TEST_F(XhtmlPage, FileResourcesOnlyForFileDocuments) {
  LoadedDocument local(ReadFixture("page.xhtml"), "file:///sdcard/page.xhtml");
  EXPECT_NE(local.document.GetResources().Find("file:///etc/x.css"), nullptr);
  EXPECT_NE(local.document.GetResources().Find("file:///etc/passwd"), nullptr);
  EXPECT_EQ(doc.GetResources().Find("file:///etc/passwd"), nullptr);
  EXPECT_EQ(Utf8(doc.ResolveUrl(u"x.css", true)), "");
  EXPECT_EQ(Utf8(local.document.ResolveUrl(u"x.css#f", true)), "file:///sdcard/x.css");
  EXPECT_EQ(Utf8(doc.ResolveUrl(u"x.css#f", false)), "http://example.test/dir/x.css");
}

TEST_F(XhtmlPage, ResourceSerialsAreNeverReused) {
  ResourceMap& resources = doc.GetResources();
  const std::uint64_t old = resources.Find("http://example.test/dir/pic.png")->GetSerial();
  EXPECT_EQ(resources.LookupUrl(old), "http://example.test/dir/pic.png");
  doc.Load(ParseMarkup(ReadFixture("page.xhtml")));  // the same page again
  const std::uint64_t now = resources.Find("http://example.test/dir/pic.png")->GetSerial();
  EXPECT_NE(now, old);
  EXPECT_FALSE(resources.LookupUrl(old).has_value());
  // A late answer for the old page lands in the empty-key entry, not the new one.
  EXPECT_EQ(resources.FindBySerial(old), resources.Find(""));
  EXPECT_EQ(resources.FindBySerial(now), resources.Find("http://example.test/dir/pic.png"));
}

TEST_F(XhtmlPage, FocusOrderByTabIndexAndAccessKeys) {
  FocusManager* focus = doc.GetFocusManager();
  std::vector<std::string> order;
  for (int i = 0; focus->GetKeyAt(i); ++i) {
    order.push_back(Utf8(dynamic_cast<AnchorNode*>(focus->GetKeyAt(i))->GetHref()));
  }
  // Anchors plus the map's area with href (the nohref one registered too).
  EXPECT_EQ(order, (std::vector<std::string>{"three", "five", "one", "two", "four", "z"}));
  AccessKeyTarget* five = doc.GetViewLink()->FindAccessKey(u'5');
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(Utf8(dynamic_cast<AnchorNode*>(five)->GetHref()), "four");
  EXPECT_NE(doc.GetViewLink()->FindAccessKey(u'a'), nullptr);

  EXPECT_TRUE(five->Activate());
  ASSERT_EQ(loaded.owner.activated.size(), 1u);
  EXPECT_EQ(loaded.owner.activated[0], dynamic_cast<Node*>(five));
  EXPECT_EQ(loaded.view.scrolledTo.size(), 1u);
  EXPECT_EQ(focus->GetCurrentIndex(), 4);

  struct Item : FocusItem {
    void Focus() override {}
    void Blur(bool) override {}
    bool IsFocusable() override { return true; }
    FocusRect GetRect() override { return {0, 1, 2, 3}; }
  } item;
  focus->Add(focus->GetKeyAt(0), &item);
  doc.SetEncoding(2252);  // re-reading keeps one entry per link and the bound items
  EXPECT_EQ(focus->Size(), 6u);
  EXPECT_EQ(focus->Find(focus->GetKeyAt(0)), &item);
  EXPECT_EQ(focus->Next(false, false), &item);
}

TEST_F(XhtmlPage, NodesOfThePage) {
  Node* second = ById(doc, u"x");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TextOf(second), "second");
  EXPECT_EQ(TextOf(NodesOf(doc, ElemP).front()).substr(0, 6), "Hello ");

  std::vector<int> numbers;
  for (Node* item : NodesOf(doc, ElemLi)) numbers.push_back(item->GetListNumber());
  EXPECT_EQ(numbers, (std::vector<int>{5, 10, 11, 12}));

  std::vector<Node*> quotes = NodesOf(doc, ElemQ);
  ASSERT_EQ(quotes.size(), 3u);
  EXPECT_EQ(TextOf(quotes[0]), "\"out 'in \"deep\"'\"");

  std::vector<Node*> images = NodesOf(doc, ElemImg);
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(Utf8(static_cast<ImageNode*>(images[1])->GetAlt()), " ");

  auto* nolink = static_cast<AnchorNode*>(NodesOf(doc, ElemA)[4]);
  EXPECT_FALSE(nolink->IsLink());
  std::vector<Node*> areas = NodesOf(doc, ElemArea);
  EXPECT_TRUE(static_cast<AnchorNode*>(areas[0])->IsLink());
  EXPECT_FALSE(static_cast<AnchorNode*>(areas[1])->IsLink());
  EXPECT_EQ(Utf8(static_cast<AnchorNode*>(areas[0])->GetShape()), "rect");
  EXPECT_EQ(doc.FindImageMap(u"#m"), NodesOf(doc, ElemMap)[0]);
  EXPECT_EQ(doc.FindImageMap(u"other.html#m"), NodesOf(doc, ElemMap)[0]);
  EXPECT_EQ(doc.FindImageMap(u"#"), nullptr);
  EXPECT_TRUE(NodesOf(doc, ElemScript).empty());
}

TEST_F(XhtmlPage, XhtmlCellsEachGetARow) {
  std::vector<Node*> tables = NodesOf(doc, ElemTable);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(DumpNodes(tables[0]),
            "table\n  tr\n    td\n      #text \"1\"\n  tr\n    td\n      #text \"2\"\n"
            "  tr\n    td\n      #text \"3\"\n  tr\n");
  auto* table = static_cast<TableNode*>(tables[0]);
  EXPECT_EQ(table->GetColumnCount(), 1);
  EXPECT_EQ(table->GetRowCount(), 3);
}

TEST(Frames, FramesBecomeNumberedLinks) {
  LoadedDocument loaded(ReadFixture("frames.xhtml"));
  EXPECT_EQ(DumpNodes(loaded.document.GetNodeTree()->GetRoot()),
            "body\n  p\n    #text \"Top\"\n  p\n  #text \"Frames:\"\n  frame\n    #text \" 1\"\n"
            "  frame\n    #text \" 2\"\n  frame\n    #text \" 3\"\n");
  EXPECT_EQ(loaded.document.GetFocusManager()->Size(), 2u);
}

TEST(Charset, MetaAndForcedCharset) {
  LoadedDocument loaded(ReadFixture("charset.xhtml"));
  Document& doc = loaded.document;
  const std::uint32_t parsed = doc.GetCodePage();
  Node* p = NodesOf(doc, ElemP).front();
  const std::string shown = TextOf(p);
  doc.SetEncoding(2252);  // windows-1252
  EXPECT_EQ(doc.GetEffectiveCodePage(), 1252u);
  EXPECT_EQ(TextOf(p), "caf\xc3\xa9 \xc3\xa9");
  doc.SetEncoding(0);  // unknown: back to the page's code page
  EXPECT_EQ(doc.GetEffectiveCodePage(), parsed);
  EXPECT_EQ(TextOf(p), shown);
}

TEST(NodeTreeDepth, DeepTreeIsWalkedAndDestroyed) {
  FakeOwner owner;
  Document doc(&owner);
  const std::unique_ptr<Element> element = CreateElement(ElemDiv, nullptr);
  auto root = std::make_unique<ElementNode>(&doc, element.get());
  Node* last = root.get();
  constexpr int kDepth = 1000000;
  for (int i = 0; i < kDepth; ++i) {
    auto child = std::make_unique<ElementNode>(&doc, element.get());
    Node* raw = child.get();
    last->AppendChild(std::move(child));
    last = raw;
  }
  int visited = 0;
  ForEachNode(root.get(), [&](Node*) { ++visited; });
  EXPECT_EQ(visited, kDepth + 1);
  last->SetFocused(true);
  root.reset();
}

TEST(NodeTreeEmpty, PageWithoutBodyGivesNoRoot) {
  FakeOwner owner;
  Document doc(&owner);
  doc.Clear();
  EXPECT_FALSE(doc.GetNodeTree()->Refresh());
  doc.BuildNodeTree("");  // no parse tree: nothing happens
  EXPECT_EQ(doc.GetNodeTree()->GetRoot(), nullptr);
}

}  // namespace
