#include "markup/tree/parse_tree_builder.h"

#include <algorithm>
#include <cstring>

#include "markup/parser/markup_parser.h"
#include "platform/sys/memory_pages.h"

namespace {

constexpr const char* kNone = "";

bool HasVisibleCharacter(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (bytes[i] >= 0x21 && bytes[i] <= 0x7E) return true;
  return false;
}

bool IsCard(const Element* element) {
  return element->Id() == ElemWmlCard || element->Id() == ElemBody;
}

// The root's first child when it is the head, else null.
const Element* FirstChildHead(const Element* root) {
  if (!root || root->Children().empty()) return nullptr;
  const Element* head = root->Children().front().get();
  return head->Id() == ElemHead ? head : nullptr;
}

}  // namespace

ParseTreeBuilder::ParseTreeBuilder(CharSource* source) : m_source(source) {}

// The open lists point into the tree, so they go first.
ParseTreeBuilder::~ParseTreeBuilder() {
  m_open.CloseAll();
  m_formStack.clear();
  m_root.reset();
}

void ParseTreeBuilder::LowerName(const char* name) {
  const std::size_t length = name != nullptr ? std::strlen(name) : 0;
  m_name.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = name[i];
    m_name[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
}

Element* ParseTreeBuilder::CreateRoot(const TagName& tag) {
  const bool wml = tag.name == "wml";
  m_root = CreateElement(wml ? ElemWml : ElemHtml, nullptr);
  if (!m_root || wml || tag.name == "html") return m_root.get();
  Element* placed = Place(tag);
  return placed ? placed : m_root.get();
}

Element* ParseTreeBuilder::FindParent(const TagName& tag) {
  // The innermost open element that may hold the element; the walk ends at
  // one in whose context the name is unknown.
  Element* parent = m_open.Find([&](ElementId id, bool inWml) {
    const ElementId child = tag.In(inWml);
    if (child == ElemUnknown) return OpenElements::Answer::kStop;
    return IsAllowedChild(id, child) >= 0 ? OpenElements::Answer::kTake : OpenElements::Answer::kSkip;
  });
  if (parent) {
    if (Element* child = parent->CreateChild(tag)) {
      m_open.Open(parent);  // to the front; the elements before it stay open behind it
      return child;
    }
  }
  for (Element* fallback : {m_body, m_head, m_root.get()}) {
    if (!fallback) continue;
    if (Element* child = fallback->CreateChild(tag)) {
      m_open.CloseAll();
      return child;
    }
  }
  return nullptr;
}

Element* ParseTreeBuilder::Place(const TagName& tag) {
  Element* result = nullptr;
  bool pushForm = false;
  const std::string_view name = tag.name;
  if (name == "form" && !m_open.Empty()) {
    Element* innermost = m_open.Innermost();
    CreateStatus status;
    result = innermost->CreateChild(tag, &status);
    if (!result && status == CreateStatus::kRefused) result = innermost->AppendChild(ElemForm);
    pushForm = result != nullptr;
  } else if (name == "body" && m_body) {
    result = m_body;
  } else if (name == "head" && m_head) {
    result = m_head;
  } else {
    result = FindParent(tag);
  }
  if (!result) return nullptr;

  if (!result->IsEmpty() && !(m_source && result->ReadRawContent(*m_source))) m_open.Open(result);
  if (pushForm) m_formStack.push_back(static_cast<FormElement*>(result));
  if (result->Id() == ElemBody && !m_body) m_body = result;
  if (result->Id() == ElemHead && !m_head) m_head = result;
  const ElementId id = result->Id();
  if ((id == ElemInput || id == ElemSelect || id == ElemTextarea) && !m_formStack.empty())
    m_formStack.back()->AddControl(result);
  return result;
}

Element* ParseTreeBuilder::PlaceImpliedBody() {
  static const TagName kBody("body");
  return Place(kBody);
}

void ParseTreeBuilder::StartElement(const char*, const char*, const char* qualifiedName,
                                    const ParseAttributes& attributes) {
  // At the depth limit the start tags are dropped; their text still goes to
  // the innermost element.
  if (!m_open.Empty() && m_open.Innermost()->Depth() >= kMaxDepth) return;
  LowerName(qualifiedName);
  const TagName tag(m_name);  // m_name is reused only for the attributes below
  Element* result = m_root ? Place(tag) : CreateRoot(tag);
  if (!result) {
    // A deck has cards, never a body: an element that fits nowhere in it
    // (a setvar or noop straight in a card) is dropped, and what follows
    // stays in the card that is open.
    if (!m_root || m_body || m_root->Id() == ElemWml) return;
    if (!PlaceImpliedBody()) return;
    result = Place(tag);
    if (!result) return;
  }
  for (const ParseAttribute& attribute : attributes) {
    LowerName(attribute.qualifiedName);
    result->SetAttribute(m_name, attribute.value ? attribute.value : "");
  }
}

void ParseTreeBuilder::EndElement(const char*, const char*, const char* qualifiedName) {
  if (m_open.Empty()) return;
  LowerName(qualifiedName);
  const TagName tag(m_name);
  const ElementId id = tag.plain;
  const ElementId wmlId = tag.wml;
  if (id == ElemUnknown && wmlId == ElemUnknown) return;
  if (id == ElemForm) {
    // The form stays open: later content still lands in it where allowed.
    if (!m_formStack.empty()) m_formStack.pop_back();
    return;
  }
  Element* named = m_open.Find([&](ElementId open, bool inWml) {
    return open == (inWml ? wmlId : id) ? OpenElements::Answer::kTake : OpenElements::Answer::kSkip;
  });
  if (named) Close(named);
}

void ParseTreeBuilder::Close(Element* element) {
  if (IsCard(element)) element->AppendImpliedParagraph();
  m_open.Close(element);
}

void ParseTreeBuilder::Characters(const char* bytes, std::size_t length) {
  if (!m_root) {
    if (!HasVisibleCharacter(bytes, length)) return;
    m_root = CreateElement(ElemHtml, nullptr);
    if (!m_root) return;
    PlaceImpliedBody();
  } else if (m_root->Id() == ElemHtml && !m_body && m_open.Empty() &&
             HasVisibleCharacter(bytes, length)) {
    PlaceImpliedBody();
  }
  if (Element* innermost = m_open.Innermost()) innermost->AddText(bytes, length);
}

const char* ParseTreeBuilder::GetBaseHref() const {
  const Element* head = FirstChildHead(m_root.get());
  if (!head) return kNone;
  for (const auto& child : head->Children())
    if (child->Id() == ElemBase) return child->GetAttribute(AttrHref, kNone);
  return kNone;
}

const char* ParseTreeBuilder::GetTitle() const {
  const Element* head = FirstChildHead(m_root.get());
  if (!head) return kNone;
  for (const auto& child : head->Children()) {
    if (child->Id() != ElemTitle) continue;
    if (child->Children().empty() || child->Children().front()->Id() != ElemText) return kNone;
    return static_cast<const TextElement*>(child->Children().front().get())->CStr();
  }
  return kNone;
}

Element* ParseTreeBuilder::FindCard(const char* name) const {
  if (!m_root) return nullptr;
  Element* first = nullptr;
  for (const auto& child : m_root->Children()) {
    if (!IsCard(child.get())) continue;
    if (!first) first = child.get();
    if (!name) break;
    const std::optional<ElementAttribute> id = child->FindAttribute(AttrId);
    if (id && id->value == name) return child.get();
  }
  return first;
}

bool ParseTreeBuilder::HasCard(const char* name) const {
  if (!m_root) return false;
  if (!name || !*name) return !m_root->Children().empty();
  for (const auto& child : m_root->Children()) {
    if (!IsCard(child.get())) continue;
    const std::optional<ElementAttribute> id = child->FindAttribute(AttrId);
    if (id && id->value == name) return true;
  }
  return false;
}

std::unique_ptr<ParseTreeBuilder> ParseMarkupText(std::string_view text) {
  platform::PrepareMemoryForDocument(text.size());
  CharSource source(text.data(), text.size());
  auto builder = std::make_unique<ParseTreeBuilder>(&source);
  MarkupParser parser;
  int code = parser.Parse(source, builder.get(), true);
  while (code == kParseEncodingDeclared) code = parser.Resume();
  return builder;
}
