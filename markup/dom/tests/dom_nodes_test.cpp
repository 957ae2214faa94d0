#include <gtest/gtest.h>

#include <set>
#include <string>

#include "markup/dom/anchor_node.h"
#include "markup/dom/node_factory.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/tests/dom_fixture.h"
#include "markup/dom/text_node.h"
#include "style/computed_style.h"

namespace {

using platform::ToUtf8;

// A font that remembers the character set the document had when it was made.
struct CharsetFont : FontObjectLink {
  explicit CharsetFont(std::uint8_t made) : charset(made) {}
  std::uint8_t charset;
};

class StyledView : public FakeView {
 public:
  void CreateFont(ComputedStyle& style) override {
    ++fontsMade;
    style.SetFontObject(std::make_unique<CharsetFont>(document ? document->GetEffectiveGdiCharset() : 0));
  }
  int fontsMade = 0;
  const Document* document = nullptr;
};

class VisitedOwner : public FakeOwner {
 public:
  bool IsVisited(const char* url) override { return visited.count(url) != 0; }
  std::set<std::string> visited;
};

class StyledPage : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.visited.insert("http://example.test/dir/seen");
    view.document = &doc;
    doc.SetView(&view);
    doc.Clear();
    doc.SetUrl("http://example.test/dir/page");
    doc.Load(ParseMarkup(ReadFixture("styled.xhtml")));
    doc.BuildNodeTree("");
  }
  Node* Get(const char16_t* id) { return doc.GetNodeTree()->FindById(id); }
  std::string Text(const char16_t* id) {
    std::string out;
    ForEachNode(Get(id), [&](Node* node) {
      if (auto* text = dynamic_cast<TextNode*>(node)) out += "[" + ToUtf8(text->GetText()) + "]";
    });
    return out;
  }
  VisitedOwner owner;
  StyledView view;
  Document doc{&owner};
};

TEST_F(StyledPage, WhiteSpaceAndTextTransform) {
  EXPECT_EQ(Text(u"pre"), "[a\n  b\t]");
  EXPECT_EQ(Text(u"cap"), "[Hello Wide-world]");
  EXPECT_EQ(Text(u"up"), "[MIXED]");
  EXPECT_EQ(Text(u"ws"), "[x ][y][ z]");
  // One level of reference decoding; no variables outside WML.
  doc.GetVariables().Set(u"name", u"v");
  doc.GetNodeTree()->Refresh();
  EXPECT_EQ(Text(u"amp"), "[&amp; $(name)]");
}

TEST_F(StyledPage, LinkStatesCursorAndFonts) {
  auto state = [&](const char16_t* id) { return Get(id)->GetOwnStyle()->GetActiveMask(); };
  EXPECT_TRUE(state(u"seen") & StyleState::kVisited);
  EXPECT_FALSE(state(u"seen") & StyleState::kLink);
  EXPECT_TRUE(state(u"new") & StyleState::kLink);
  EXPECT_TRUE(state(u"anchor") & StyleState::kLink);
  EXPECT_EQ(Get(u"anchor")->GetOwnStyle()->GetCursor(), 14);
  EXPECT_EQ(Get(u"new")->GetOwnStyle()->GetCursor(), 0);
  EXPECT_EQ(Get(u"dead")->GetOwnStyle()->GetCursor(), 0);
  EXPECT_EQ(Get(u"dead")->GetOwnStyle()->GetActiveMask() & (StyleState::kLink | StyleState::kVisited), 0u);
  // Links, anchors with a cursor of their own and text blocks have a font.
  for (const char16_t* id : {u"new", u"seen", u"anchor", u"ws"}) {
    EXPECT_NE(Get(id)->GetOwnStyle()->GetFontObject(), nullptr) << ToUtf8(id);
  }
  EXPECT_GT(view.fontsMade, 0);

  Node* outer = Get(u"outer");
  outer->SetFocused(true);
  EXPECT_TRUE(Get(u"inner")->IsFocused());
  EXPECT_TRUE(Get(u"inner")->GetOwnStyle()->GetActiveMask() & StyleState::kFocus);
  outer->SetFocused(false);
  EXPECT_FALSE(Get(u"inner")->GetOwnStyle()->GetActiveMask() & StyleState::kFocus);
}

// Nodes styled alike share one style and its font; a node that changes its
// state changes a copy of its own, and a forced character set gives every
// node a font made for it.
TEST_F(StyledPage, NodesStyledAlikeShareOneStyleAndFont) {
  const ComputedStyle* shared = Get(u"ws")->GetOwnStyle();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(Get(u"amp")->GetOwnStyle(), shared);
  const FontObjectLink* font = shared->GetFontObject();
  ASSERT_NE(font, nullptr);

  const int made = view.fontsMade;
  Get(u"amp")->SetFocused(true);
  EXPECT_NE(Get(u"amp")->GetOwnStyle(), shared);
  EXPECT_TRUE(Get(u"amp")->GetOwnStyle()->GetActiveMask() & StyleState::kFocus);
  EXPECT_EQ(view.fontsMade, made + 1);
  EXPECT_EQ(Get(u"ws")->GetOwnStyle(), shared);
  EXPECT_EQ(shared->GetActiveMask(), 0u);
  EXPECT_EQ(shared->GetFontObject(), font);

  auto charsetOf = [&](const char16_t* id) {
    return static_cast<const CharsetFont*>(Get(id)->GetOwnStyle()->GetFontObject())->charset;
  };
  const std::uint8_t before = charsetOf(u"ws");
  doc.SetEncoding(2251);  // windows-1251
  ASSERT_NE(doc.GetEffectiveGdiCharset(), before);
  for (const char16_t* id : {u"ws", u"amp", u"pre", u"new"}) EXPECT_EQ(charsetOf(id), doc.GetEffectiveGdiCharset());
}

TEST_F(StyledPage, LinkAncestorStopsAtNearestAnchor) {
  Node* inner = Get(u"inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(DumpNodes(Get(u"outer")), "a #outer\n  span\n    a #inner\n      #text \"t\"\n");
  EXPECT_EQ(inner->Children().front()->GetLinkAncestor(), nullptr);
  EXPECT_EQ(Get(u"new")->Children().front()->GetLinkAncestor(), Get(u"new"));
  EXPECT_TRUE(Get(u"new")->Children().front()->IsInsideLink());
}

TEST_F(StyledPage, StyleSheetPicturesAreResources) {
  ResourceMap& resources = doc.GetResources();
  DocumentResource* background = resources.Find("http://example.test/dir/bg.png");
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->m_kind, kResourceStylePicture);
  // A network page's sheet cannot name a local file.
  EXPECT_EQ(resources.Find("file:///etc/secret.png"), nullptr);
  // The head's sheet names pic.png before the img does: the entry stays the sheet's.
  DocumentResource* picture = resources.Find("http://example.test/dir/pic.png");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_kind, kResourceStylePicture);

  background->m_body = {1, 2, 3};
  background->DecodeImage(&view);
  EXPECT_EQ(view.decoded, 3);
  EXPECT_EQ(doc.FindImage(u"bg.png"), background->m_picture.get());
  EXPECT_EQ(doc.FindImage(u"http://example.test/dir/bg.png"), background->m_picture.get());
  EXPECT_EQ(doc.FindImage(u"nothing.png"), nullptr);
}

TEST_F(StyledPage, QuoteMarksAreAddedOnce) {
  LoadedDocument loaded("<html><body><p id=\"p\"><q>a</q></p></body></html>");
  Node* p = loaded.document.GetNodeTree()->FindById(u"p");
  loaded.document.GetNodeTree()->Refresh();
  EXPECT_EQ(DumpNodes(p), "p #p\n  q\n    #text \"\"\"\n    #text \"a\"\n    #text \"\"\"\n");
}

// A page whose body is `body`, in the encoding its head names.
std::string InEncoding(const std::string& encoding, const std::string& body) {
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + encoding +
         "\"/></head><body>" + body + "</body></html>";
}

// A run's text is its bytes in the page's encoding, references decoded and
// white space collapsed (leading white space only at the start of a block),
// whatever the length and the bytes of the run.
TEST(TextRuns, AreDecodedAndCollapsedWhateverTheirBytesAndLength) {
  const std::string words(300, 'w');
  struct Case {
    const char* name;
    std::string encoding;
    std::string markup;
    std::string texts;
  } cases[] = {
      {"leading white space of a block", "UTF-8", "\t\n  lead  and \r\n trail \n", "[lead and trail ]"},
      {"after an element", "UTF-8", "<b>x</b> \t y", "[x][ y]"},
      {"a reference", "UTF-8", "a &amp;  b&#233;", "[a & b\xC3\xA9]"},
      {"a lone ampersand", "UTF-8", "a & b", "[a & b]"},
      {"UTF-8 bytes", "UTF-8", "caf\xC3\xA9  au  lait", "[caf\xC3\xA9 au lait]"},
      {"Latin-1 bytes", "ISO-8859-1", "caf\xE9  au  lait", "[caf\xC3\xA9 au lait]"},
      {"ASCII in Latin-1", "ISO-8859-1", " plain   words ", "[plain words ]"},
      {"256 bytes", "UTF-8", std::string(254, 'x') + "  ", "[" + std::string(254, 'x') + " ]"},
      {"a long run", "UTF-8", words + "   " + words, "[" + words + " " + words + "]"},
  };
  for (const Case& c : cases) {
    LoadedDocument loaded(InEncoding(c.encoding, "<p id=\"p\">" + c.markup + "</p>"));
    std::string texts;
    ForEachNode(loaded.document.GetNodeTree()->FindById(u"p"), [&](Node* node) {
      if (auto* text = dynamic_cast<TextNode*>(node)) texts += "[" + ToUtf8(text->GetText()) + "]";
    });
    EXPECT_EQ(texts, c.texts) << c.name;
  }
}

// A link is visited when the store holds its address as the page's code page
// writes it, for an address in ASCII and for one beyond.
TEST(VisitedLinks, AreFoundByTheAddressInThePagesCodePage) {
  struct Case {
    const char* encoding;
    const char* href;
    const char* stored;
  } cases[] = {
      {"UTF-8", "seen?q=1#part", "http://example.test/dir/seen?q=1"},
      {"UTF-8", "/caf\xC3\xA9", "http://example.test/caf\xC3\xA9"},
      {"ISO-8859-1", "seen", "http://example.test/dir/seen"},
      {"ISO-8859-1", "/caf\xE9", "http://example.test/caf\xE9"},
  };
  for (const Case& c : cases) {
    VisitedOwner owner;
    owner.visited.insert(c.stored);
    FakeView view;
    Document document(&owner);
    document.Clear();
    document.SetView(&view);
    document.SetUrl("http://example.test/dir/page");
    document.Load(ParseMarkup(InEncoding(c.encoding, std::string("<p><a id=\"a\" href=\"") + c.href + "\">x</a></p>")));
    document.BuildNodeTree("");
    const auto* link = static_cast<AnchorNode*>(document.GetNodeTree()->FindById(u"a"));
    ASSERT_NE(link, nullptr) << c.encoding << " " << c.href;
    EXPECT_TRUE(link->IsVisited()) << c.encoding << " " << c.href;
    owner.visited.clear();
    EXPECT_FALSE(link->IsVisited()) << c.encoding << " " << c.href;
  }
}

TEST(Cards, EmptyNameIsTheFirstCardEvenWhenALaterOneHasNoId) {
  LoadedDocument loaded(
      "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
      "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card id=\"one\"><p>1</p></card><card><p>2</p></card></wml>");
  EXPECT_EQ(ToUtf8(loaded.document.GetNodeTree()->GetRoot()->GetId()), "one");
}

TEST(Identities, EachNodeHasItsOwnIdAndClassAndARepeatedTextIsKeptOnce) {
  LoadedDocument loaded(
      "<html><body><p id=\"a\" class=\"item\">1</p><p class=\"item\">2</p><p id=\"c\">3</p><p>4</p>"
      "</body></html>");
  const Node* body = loaded.document.GetNodeTree()->GetRoot();
  ASSERT_GE(body->Children().size(), 4u);
  const Node* first = body->Children()[0].get();
  const Node* second = body->Children()[1].get();
  const Node* third = body->Children()[2].get();
  const Node* fourth = body->Children()[3].get();
  EXPECT_EQ(ToUtf8(first->GetId()), "a");
  EXPECT_EQ(ToUtf8(first->GetClass()), "item");
  EXPECT_EQ(ToUtf8(second->GetId()), "");
  EXPECT_EQ(ToUtf8(third->GetId()), "c");
  EXPECT_EQ(ToUtf8(third->GetClass()), "");
  EXPECT_EQ(ToUtf8(fourth->GetId()), "");
  EXPECT_EQ(ToUtf8(fourth->GetClass()), "");
  EXPECT_EQ(&first->GetClass(), &second->GetClass());

  // Built again, the texts are the same; a node that goes takes its entry along.
  loaded.document.GetNodeTree()->Refresh();
  EXPECT_EQ(ToUtf8(first->GetId()), "a");
  EXPECT_EQ(&first->GetClass(), &second->GetClass());
  const_cast<Node*>(body)->RemoveChild(const_cast<Node*>(first));
  EXPECT_EQ(ToUtf8(second->GetClass()), "item");
  EXPECT_EQ(ToUtf8(third->GetId()), "c");

  // A document shown page after page holds only the texts of its tree.
  EXPECT_GT(loaded.document.GetIdentities().KeptTexts(), 0u);
  loaded.document.Clear();
  EXPECT_EQ(loaded.document.GetIdentities().KeptTexts(), 0u);
}

// Adjacent-sibling selectors ask a parent for the element before a child;
// the answer must follow the children as nodes are taken out and put first.
TEST(SiblingLinks, FollowTheChildrenAsTheyComeAndGo) {
  LoadedDocument page(
      "<html><body><div id=\"d\">one<p id=\"a\">x</p>two<b id=\"b\">y</b><i id=\"c\">z</i>three</div>"
      "<span id=\"s\">w</span></body></html>");
  const NodeTree* tree = page.document.GetNodeTree();
  Node* div = tree->FindById(u"d");
  ASSERT_NE(div, nullptr);
  auto before = [&](const char16_t* id) -> std::string {
    const auto* sibling = static_cast<const Node*>(div->GetPreviousElementSibling(tree->FindById(id)));
    return sibling ? ToUtf8(sibling->GetId()) : "none";
  };
  EXPECT_EQ(before(u"a"), "none");
  EXPECT_EQ(before(u"b"), "a");
  EXPECT_EQ(before(u"c"), "b");
  EXPECT_EQ(div->GetPreviousElementSibling(tree->FindById(u"s")), nullptr);  // not a child of the div

  div->RemoveChild(tree->FindById(u"b"));
  EXPECT_EQ(before(u"c"), "a");

  std::unique_ptr<Node> first = CreateNode(&page.document, tree->FindById(u"s")->GetElement());
  ASSERT_NE(first, nullptr);
  first->ReadIdentity();
  div->InsertFirstChild(std::move(first));
  EXPECT_EQ(before(u"a"), "s");
  EXPECT_EQ(before(u"c"), "a");

  div->RemoveChild(div->Children().front().get());
  EXPECT_EQ(before(u"a"), "none");
  EXPECT_EQ(before(u"c"), "a");
}

}  // namespace
