#include "markup/tree/parse_tree_builder.h"

#include <algorithm>
#include <cstring>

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

bool IsDescendant(const Element* element, const Element* ancestor) {
  for (const Element* e = element->Parent(); e && e->Depth() >= ancestor->Depth(); e = e->Parent())
    if (e == ancestor) return true;
  return false;
}

// The root's first child when it is the head, else null.
const Element* FirstChildHead(const Element* root) {
  if (!root || root->Children().empty()) return nullptr;
  const Element* head = root->Children().front().get();
  return head->Id() == ElemHead ? head : nullptr;
}

}  // namespace

ParseTreeBuilder::ParseTreeBuilder(CharSource* source)
    : m_source(source), m_openAtDepth(kMaxDepth + 1, 0) {}

// The open lists point into the tree, so they go first.
ParseTreeBuilder::~ParseTreeBuilder() {
  m_openElements.clear();
  m_formStack.clear();
  m_root.reset();
}

void ParseTreeBuilder::LowerName(const char* name) {
  m_name.assign(name ? name : "");
  for (char& c : m_name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

void ParseTreeBuilder::PushOpen(Element* element) {
  // An existing body or head placed again moves to the front; holding it
  // twice would change no walk's outcome.
  if (element == m_body || element == m_head) {
    auto old = std::find(m_openElements.begin(), m_openElements.end(), element);
    if (old != m_openElements.end()) {
      m_openElements.splice(m_openElements.begin(), m_openElements, old);
      return;
    }
  }
  m_openElements.push_front(element);
  ++m_openAtDepth[element->Depth()];
  m_deepestOpen = std::max(m_deepestOpen, element->Depth());
}

void ParseTreeBuilder::EraseOpen(OpenList::iterator position) {
  --m_openAtDepth[(*position)->Depth()];
  m_openElements.erase(position);
}

bool ParseTreeBuilder::HasOpenBelow(int depth) const {
  for (int d = depth + 1; d <= m_deepestOpen; ++d)
    if (m_openAtDepth[d] > 0) return true;
  return false;
}

Element* ParseTreeBuilder::CreateRoot(std::string_view name) {
  const bool wml = name == "wml";
  m_root = CreateElement(wml ? ElemWml : ElemHtml, nullptr);
  if (!m_root || wml || name == "html") return m_root.get();
  Element* placed = Place(name);
  return placed ? placed : m_root.get();
}

Element* ParseTreeBuilder::FindParent(std::string_view name) {
  for (auto it = m_openElements.begin(); it != m_openElements.end(); ++it) {
    CreateStatus status;
    Element* child = (*it)->CreateChild(name, &status);
    if (child) {
      m_openElements.splice(m_openElements.begin(), m_openElements, it);
      return child;
    }
    if (status == CreateStatus::kUnknown) break;
  }
  for (Element* fallback : {m_body, m_head, m_root.get()}) {
    if (!fallback) continue;
    if (Element* child = fallback->CreateChild(name)) {
      while (!m_openElements.empty()) EraseOpen(m_openElements.begin());
      return child;
    }
  }
  return nullptr;
}

Element* ParseTreeBuilder::Place(std::string_view name) {
  Element* result = nullptr;
  bool pushForm = false;
  if (name == "form" && !m_openElements.empty()) {
    Element* innermost = m_openElements.front();
    CreateStatus status;
    result = innermost->CreateChild(name, &status);
    if (!result && status == CreateStatus::kRefused) result = innermost->AppendChild(ElemForm);
    pushForm = result != nullptr;
  } else if (name == "body" && m_body) {
    result = m_body;
  } else if (name == "head" && m_head) {
    result = m_head;
  } else {
    result = FindParent(name);
  }
  if (!result) return nullptr;

  if (!result->IsEmpty() && !(m_source && result->ReadRawContent(*m_source))) PushOpen(result);
  if (pushForm) m_formStack.push_back(static_cast<FormElement*>(result));
  if (result->Id() == ElemBody && !m_body) m_body = result;
  if (result->Id() == ElemHead && !m_head) m_head = result;
  const ElementId id = result->Id();
  if ((id == ElemInput || id == ElemSelect || id == ElemTextarea) && !m_formStack.empty())
    m_formStack.back()->AddControl(result);
  return result;
}

Element* ParseTreeBuilder::PlaceImpliedBody() { return Place("body"); }

void ParseTreeBuilder::StartElement(const char*, const char*, const char* qualifiedName,
                                    const ParseAttributes& attributes) {
  // At the depth limit the start tags are dropped; their text still goes to
  // the innermost element.
  if (!m_openElements.empty() && m_openElements.front()->Depth() >= kMaxDepth) return;
  LowerName(qualifiedName);
  const std::string_view name = m_name;  // m_name is reused only for the attributes below
  Element* result = m_root ? Place(name) : CreateRoot(name);
  if (!result) {
    if (!m_root || m_body) return;
    if (!PlaceImpliedBody()) return;
    result = Place(name);
    if (!result) return;
  }
  for (const ParseAttribute& attribute : attributes) {
    LowerName(attribute.qualifiedName);
    result->SetAttribute(m_name, attribute.value ? attribute.value : "");
  }
}

void ParseTreeBuilder::EndElement(const char*, const char*, const char* qualifiedName) {
  if (m_openElements.empty()) return;
  LowerName(qualifiedName);
  const ElementId id = ElementIdFromName(m_name);
  const ElementId wmlId = ElementIdFromName(MapWmlElementName(m_name));
  if (id == ElemUnknown && wmlId == ElemUnknown) return;
  if (id == ElemForm) {
    // The form stays open: later content still lands in it where allowed.
    if (!m_formStack.empty()) m_formStack.pop_back();
    return;
  }
  for (auto it = m_openElements.begin(); it != m_openElements.end(); ++it) {
    if ((*it)->Id() == ((*it)->InWmlContext() ? wmlId : id)) {
      Close(it);
      return;
    }
  }
}

void ParseTreeBuilder::Close(OpenList::iterator position) {
  Element* closed = *position;
  if (IsCard(closed)) closed->AppendImpliedParagraph();
  EraseOpen(position);
  if (!HasOpenBelow(closed->Depth())) return;
  for (auto it = m_openElements.begin(); it != m_openElements.end();) {
    auto next = std::next(it);
    if (IsDescendant(*it, closed)) EraseOpen(it);
    it = next;
  }
}

void ParseTreeBuilder::Characters(const char* bytes, std::size_t length) {
  if (!m_root) {
    if (!HasVisibleCharacter(bytes, length)) return;
    m_root = CreateElement(ElemHtml, nullptr);
    if (!m_root) return;
    PlaceImpliedBody();
  } else if (m_root->Id() == ElemHtml && !m_body && m_openElements.empty() &&
             HasVisibleCharacter(bytes, length)) {
    PlaceImpliedBody();
  }
  if (!m_openElements.empty()) m_openElements.front()->AddText(bytes, length);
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
    return static_cast<const TextElement*>(child->Children().front().get())->Text().c_str();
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
    const ElementAttribute* id = child->FindAttribute(AttrId);
    if (id && id->value == name) return child.get();
  }
  return first;
}

bool ParseTreeBuilder::HasCard(const char* name) const {
  if (!m_root) return false;
  if (!name || !*name) return !m_root->Children().empty();
  for (const auto& child : m_root->Children()) {
    if (!IsCard(child.get())) continue;
    const ElementAttribute* id = child->FindAttribute(AttrId);
    if (id && id->value == name) return true;
  }
  return false;
}
