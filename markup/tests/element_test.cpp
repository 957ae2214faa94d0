/*
 * Exercises the element tree without a parser: the tests make parentless roots with CreateElement,
 * grow them with CreateChild, AppendChild or AddText, and check what was accepted. The unique_ptr
 * of a root keeps the tree below it alive, so the raw pointers that CreateChild returns are good
 * only while that root lives. Refused input shows as null or false, with a CreateStatus where the
 * caller asks for the reason. The attribute tests run rows of a local table on a fresh element
 * each, so that no value is left over from the row before.
 */
#include "markup/tree/element.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace {

// The caller must hold the returned root for as long as it uses the card, which it reaches as
// Children()[0]. The result of CreateChild is dropped here, so a refused card shows up only as an
// empty child list.
std::unique_ptr<Element> MakeWmlCard() {
  auto wml = CreateElement(ElemWml, nullptr);
  wml->CreateChild("card");
  return wml;
}

TEST(Element, WmlContextMapsNamesToTheirWml2Form) {
  auto wml = MakeWmlCard();
  ASSERT_EQ(wml->Children().size(), 1u);
  Element* card = wml->Children()[0].get();
  EXPECT_EQ(card->Id(), ElemWmlCard);
  Element* p = card->CreateChild("p");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->InWmlContext());
  // The plain name is stored under its WML id, yet a lookup by the XHTML id AttrAlign still finds
  // the value.
  EXPECT_TRUE(p->SetAttribute("align", "center"));
  EXPECT_EQ((*p->Attributes().begin()).id, AttrWmlAlign);
  EXPECT_STREQ(p->GetAttribute(AttrAlign, nullptr), "center");
  // IsNamed has three answers: 0 for the element's own name, with or without the wml: prefix, 1
  // for the name of another element, and -1 for a name such as font that belongs to no known
  // element.
  EXPECT_EQ(p->IsNamed("p"), 0);
  EXPECT_EQ(card->IsNamed("card"), 0);
  EXPECT_EQ(card->IsNamed("wml:card"), 0);
  EXPECT_EQ(card->IsNamed("p"), 1);
  EXPECT_EQ(card->IsNamed("font"), -1);
  // An element WML does not share with XHTML is outside the context.
  Element* div = card->CreateChild("div");
  ASSERT_NE(div, nullptr);
  EXPECT_FALSE(div->InWmlContext());
  EXPECT_FALSE(div->SetAttribute("align", "left"));  // div carries no align

  auto html = CreateElement(ElemHtml, nullptr);
  Element* body = html->CreateChild("body");
  // The name card is understood only below a wml root, so the same call that works in a deck gives
  // null here.
  EXPECT_EQ(body->CreateChild("card"), nullptr);
  EXPECT_FALSE(body->CreateChild("p")->InWmlContext());
}

TEST(Element, CreateChildReportsWhy) {
  auto html = CreateElement(ElemHtml, nullptr);
  CreateStatus status;
  // An unknown name and a known name in the wrong place both give null, and only the status tells
  // them apart: font is no element at all, while p exists but may not stand directly in html.
  EXPECT_EQ(html->CreateChild("font", &status), nullptr);
  EXPECT_EQ(status, CreateStatus::kUnknown);
  EXPECT_EQ(html->CreateChild("p", &status), nullptr);
  EXPECT_EQ(status, CreateStatus::kRefused);
  Element* head = html->CreateChild("head", &status);
  EXPECT_EQ(status, CreateStatus::kCreated);
  EXPECT_EQ(head->Parent(), html.get());
  EXPECT_EQ(head->Depth(), 1);
  EXPECT_FALSE(html->AddText("x", 1));
  Element* title = head->CreateChild("title");
  // The length is passed because the text holds a zero byte. The expected string needs its 3 as
  // well, since without it the literal would end after the a.
  EXPECT_TRUE(title->AddText("a\0b", 3));
  EXPECT_EQ(static_cast<TextElement*>(title->Children()[0].get())->Text(), std::string("a\0b", 3));
}

// One call of SetAttribute. The flag kept is both the expected return value and, as 1 or 0, the
// expected number of stored attributes.
struct AttributeCase {
  ElementId element;
  const char* name;
  const char* value;
  bool kept;
};

// The version rows show that the accepted identifiers depend on the element: the XHTML Mobile one
// is kept on html and refused on wml. The xmlns value must match to the last character, as one
// more slash refuses it, while an empty href is a valid value.
TEST(Element, SetAttributeChecksNamesAndValues) {
  const AttributeCase cases[] = {
      {ElemHtml, "version", "-//WAPFORUM//DTD XHTML Mobile 1.0//EN", true},
      {ElemHtml, "version", "-//WAPFORUM//DTD WML 2.0//EN", true},
      {ElemHtml, "version", "-//W3C//DTD XHTML Basic 1.0//EN", true},
      {ElemHtml, "version", "-//W3C//DTD XHTML 1.0 Strict//EN", false},
      {ElemWml, "version", "-//WAPFORUM//DTD XHTML Mobile 1.0//EN", false},
      {ElemPre, "xml:space", "preserve", true},
      {ElemPre, "xml:space", "default", false},
      {ElemHtml, "xmlns", "http://www.w3.org/1999/xhtml", true},
      {ElemHtml, "xmlns", "http://www.w3.org/1999/xhtml/", false},
      {ElemP, "onclick", "x()", false},
      {ElemP, "href", "x", false},
      {ElemA, "href", "", true},
  };
  for (const auto& c : cases) {
    auto element = CreateElement(c.element, nullptr);
    EXPECT_EQ(element->SetAttribute(c.name, c.value), c.kept) << c.name << "=" << c.value;
    EXPECT_EQ(element->Attributes().size(), c.kept ? 1u : 0u);
  }
}

TEST(Element, FirstOfTwoAttributesWins) {
  auto p = CreateElement(ElemP, nullptr);
  p->SetAttribute("id", "one");
  p->SetAttribute("id", "two");
  // Both values are stored and the lookup stops at the first, so a repeated attribute raises the
  // size without changing the answer.
  EXPECT_EQ(p->Attributes().size(), 2u);
  EXPECT_STREQ(p->GetAttribute(AttrId, ""), "one");
  const char* fallback = "none";
  // EXPECT_EQ on two char pointers compares addresses, so this checks that the very pointer passed
  // in comes back.
  EXPECT_EQ(p->GetAttribute(AttrClass, fallback), fallback);
}

// The fallback -7 is not the value of a row, so it marks the refused ones. Zero, trailing
// characters and both ends of the int range are refused: 2147483646 is read, 2147483647 gives -7.
// Leading blanks and a sign are allowed, so a tab followed by +7 reads as 7.
TEST(Element, GetIntAttribute) {
  const std::pair<const char*, int> cases[] = {
      {"0", -7},          {"abc", -7},         {"12px", -7},         {"", -7},
      {" 12", 12},        {"\t+7", 7},         {"-5", -5},           {"12 ", -7},
      {"2147483646", 2147483646},              {"2147483647", -7},   {"99999999999", -7},
      {"-2147483647", -2147483647},            {"-2147483648", -7},  {"-", -7},
  };
  for (const auto& [value, expected] : cases) {
    auto td = CreateElement(ElemTd, nullptr);
    td->SetAttribute("width", value);
    EXPECT_EQ(td->GetIntAttribute(AttrWidth, -7), expected) << "'" << value << "'";
  }
  auto td = CreateElement(ElemTd, nullptr);
  EXPECT_EQ(td->GetIntAttribute(AttrWidth, 3), 3);
}

// An expected 2 means that the value is not understood and the fallback decides. Each row runs
// with both fallbacks, because with one alone the value yes could not be told from a fixed true or
// false.
TEST(Element, GetBoolAttribute) {
  const std::pair<const char*, int> cases[] = {
      {"selected", 1}, {"SeLeCtEd", 1}, {"true", 1}, {"TRUE", 1}, {"", 1},
      {"false", 0},    {"False", 0},    {"yes", 2},  {"1", 2},
  };
  for (bool fallback : {false, true}) {
    for (const auto& [value, expected] : cases) {
      auto option = CreateElement(ElemOption, nullptr);
      option->SetAttribute("selected", value);
      const bool wanted = expected == 2 ? fallback : expected == 1;
      EXPECT_EQ(option->GetBoolAttribute(AttrSelected, fallback), wanted) << value;
    }
    auto option = CreateElement(ElemOption, nullptr);
    EXPECT_EQ(option->GetBoolAttribute(AttrSelected, fallback), fallback);
  }
}

TEST(Element, StyleSheetLinkComparesExactly) {
  struct Case {
    const char* rel;
    const char* type;
    const char* href;
    bool link;
  } cases[] = {
      {"stylesheet", "text/css", "a.css", true},
      {"StyleSheet", "text/css", "a.css", false},
      {"stylesheet", "text/CSS", "a.css", false},
      {"stylesheet", "text/css", "", false},
      {"alternate stylesheet", "text/css", "a.css", false},
  };
  for (const auto& c : cases) {
    auto link = CreateElement(ElemLink, nullptr);
    link->SetAttribute("rel", c.rel);
    link->SetAttribute("type", c.type);
    link->SetAttribute("href", c.href);
    EXPECT_EQ(link->IsStyleSheetLink(), c.link) << c.rel << " " << c.type << " " << c.href;
  }
}

// The p checks the other side of the rule: called on an element that is neither body nor card, the
// method adds nothing.
TEST(Element, ImpliedParagraphOnlyForCardsAndBodies) {
  auto html = CreateElement(ElemHtml, nullptr);
  Element* body = html->CreateChild("body");
  body->AppendImpliedParagraph();
  ASSERT_EQ(body->Children().size(), 1u);
  EXPECT_EQ(body->Children()[0]->Id(), ElemP);
  Element* p = body->Children()[0].get();
  p->AppendImpliedParagraph();
  EXPECT_TRUE(p->Children().empty());
  auto wml = MakeWmlCard();
  wml->Children()[0]->AppendImpliedParagraph();
  EXPECT_EQ(wml->Children()[0]->Children().size(), 1u);
}

TEST(Element, FormRegistersControls) {
  auto body = CreateElement(ElemBody, nullptr);
  auto* form = static_cast<FormElement*>(body->CreateChild("form"));
  ASSERT_NE(form, nullptr);
  Element* input = form->CreateChild("input");
  // AddControl links both ways: the form lists the control and the control learns its owner.
  form->AddControl(input);
  EXPECT_EQ(input->OwnerForm(), form);
  ASSERT_EQ(form->Controls().size(), 1u);
  EXPECT_EQ(form->Controls()[0], input);
}

// Only input, select and textarea take an owner form; other elements a
// form lists keep none.
TEST(Element, OnlyControlsHaveAnOwnerForm) {
  auto body = CreateElement(ElemBody, nullptr);
  auto* form = static_cast<FormElement*>(body->CreateChild("form"));
  ASSERT_NE(form, nullptr);
  for (const char* name : {"input", "select", "textarea", "p"}) {
    Element* child = form->CreateChild(name);
    ASSERT_NE(child, nullptr) << name;
    form->AddControl(child);
    // The string_view makes this a comparison of characters; comparing the two char pointers would
    // compare addresses.
    EXPECT_EQ(child->OwnerForm(), std::string_view(name) == "p" ? nullptr : form) << name;
  }
  EXPECT_EQ(form->OwnerForm(), nullptr);
}

// A text run holds its bytes and nothing else, however it is asked.
TEST(Element, TextTakesNoChildrenNorAttributes) {
  auto p = CreateElement(ElemP, nullptr);
  // The two lengths, 100 and 5, fall on either side of the in-place limit, so both ways of storing
  // text are asked.
  const std::string longText(100, 'x');
  ASSERT_TRUE(p->AddText(longText.data(), longText.size()));
  ASSERT_TRUE(p->AddText("short", 5));
  ASSERT_EQ(p->Children().size(), 2u);
  for (const auto& child : p->Children()) {
    auto* text = static_cast<TextElement*>(child.get());
    // Starting from kCreated makes the check below fail if CreateChild returns without setting the
    // status.
    CreateStatus status = CreateStatus::kCreated;
    EXPECT_EQ(text->CreateChild("b", &status), nullptr);
    EXPECT_EQ(status, CreateStatus::kRefused);
    EXPECT_EQ(text->AppendChild(ElemForm), nullptr);
    EXPECT_FALSE(text->SetAttribute("id", "x"));
    EXPECT_FALSE(text->AddText("more", 4));
    EXPECT_TRUE(text->Children().empty());
    EXPECT_TRUE(text->Attributes().empty());
    EXPECT_FALSE(text->FindAttribute(AttrId));
  }
  EXPECT_EQ(static_cast<TextElement*>(p->Children()[0].get())->Text(), longText);
  EXPECT_EQ(static_cast<TextElement*>(p->Children()[1].get())->Text(), "short");
}

// Short runs are kept in the record, longer ones on the heap: each length
// around the edge keeps its bytes (zeros among them) and its terminating
// zero, and a run given new text of the other kind keeps only the new text.
TEST(Element, TextRunsKeepTheirBytesOnBothSidesOfTheInPlaceLimit) {
  auto p = CreateElement(ElemP, nullptr);
  for (std::size_t length : {0, 1, 21, 22, 23, 24, 100}) {
    std::string bytes(length, 'x');
    // From three bytes on, a zero sits at index 1, where code that measured the text by its
    // terminator would stop.
    if (length > 2) bytes[1] = '\0';
    TextElement text(p.get(), bytes);
    EXPECT_EQ(text.Text(), bytes) << length;
    EXPECT_EQ(text.CStr()[length], '\0') << length;
    // The new text crosses the limit each time: 22 bytes kept in place are replaced by 40, and 23
    // bytes on the heap by 3.
    const std::string other(length > 22 ? 3 : 40, 'y');
    text.SetText(other);
    EXPECT_EQ(text.Text(), other) << length;
    EXPECT_EQ(text.CStr()[other.size()], '\0') << length;
  }
}

// A chain far deeper than any thread stack could unwind recursively.
TEST(Element, DeepTreeIsDestroyedWithoutRecursion) {
  auto root = CreateElement(ElemDiv, nullptr);
  Element* e = root.get();
  for (int i = 0; i < 200000; ++i) e = e->AppendChild(ElemDiv);
  // The chain is 200,000 levels long, but the depth count stops at kMaxDepthCount, so it must not
  // be taken for the true distance to the root.
  EXPECT_EQ(e->Depth(), Element::kMaxDepthCount);
  root.reset();
}

}  // namespace
