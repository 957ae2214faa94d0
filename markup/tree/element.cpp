/*
 * Creates, fills, queries and destroys the records of the parse tree. A child asked for by name is
 * resolved to an id, checked against the content model and then made as the kind its id calls for;
 * deletion picks the destructor from the same id, so CreateElement and operator delete must agree.
 * A context bit, set at construction, decides how the names of children and attributes are looked
 * up. Text elements keep bytes where the others keep their lists, so the id has to be tested
 * before either is touched.
 */
#include "markup/tree/element.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "base/text/ascii_no_case.h"
#include "markup/parser/char_source.h"

// Every byte here is paid hundreds of thousands of times on a big page.
static_assert(sizeof(Element) <= 40 && sizeof(TextElement) <= 40);

namespace {

// The elements WML 1.x shares with XHTML take the context of their parent.
bool SharedWithWml(ElementId id) {
  // These ids alone do not tell which language they belong to: a p below a WML card gets the WML
  // context, a p below an XHTML body does not. An id that is neither WML nor listed here starts
  // without the context even under a WML parent.
  switch (id) {
    case ElemText: case ElemA: case ElemB: case ElemBig: case ElemBr: case ElemEm:
    case ElemFieldset: case ElemHead: case ElemI: case ElemImg: case ElemInput: case ElemMeta:
    case ElemOptgroup: case ElemOption: case ElemP: case ElemPre: case ElemSelect:
    case ElemSmall: case ElemStrong: case ElemTable: case ElemTd: case ElemTr: case ElemU:
      return true;
    default:
      return false;
  }
}

constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kKnownVersions[] = {"-//WAPFORUM//DTD XHTML Mobile 1.0//EN",
                                               "-//WAPFORUM//DTD WML 2.0//EN",
                                               "-//W3C//DTD XHTML Basic 1.0//EN"};

bool ValueIsAccepted(ElementId element, AttributeId id, std::string_view value) {
  switch (id) {
    case AttrVersion:
      // On an element other than html, version is refused whatever its value.
      if (element != ElemHtml) return false;
      for (std::string_view known : kKnownVersions)
        if (value == known) return true;
      return false;
    case AttrXmlSpace:
      return value == "preserve";
    case AttrXmlns:
      return value == kXhtmlNamespace;
    default:
      return true;
  }
}

// The elements CreateElement makes as ControlElement.
bool IsControl(ElementId id) { return id == ElemInput || id == ElemSelect || id == ElemTextarea; }

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

Element::Element(ElementId id, Element* parent) : m_parent(parent), m_id(static_cast<std::uint16_t>(id)) {
  static_assert(kElementCount <= UINT16_MAX);
  if (IsWmlElementId(id)) m_wmlContext = 1;
  else if (parent && SharedWithWml(id)) m_wmlContext = parent->m_wmlContext;
  // The field has 15 bits, so the depth stops at 32767; one more would wrap it to 0.
  if (parent) m_depth = std::min(parent->m_depth + 1, kMaxDepthCount);
  // A union constructs none of its members by itself, so the one that fits the id is built here,
  // and the destructor must end the same one.
  if (id == ElemText) new (&m_text) TextBytes();
  else new (&m_lists) Lists();
}

Element::~Element() {
  if (m_id == ElemText) {
    m_text.~TextBytes();
    return;
  }
  // Descendants are moved into a flat list, so each is destroyed with no children left and the
  // call depth stays constant. In a chain of a million nested elements, the list holds one entry
  // at a time.
  std::vector<std::unique_ptr<Element>> pending;
  m_lists.children.MoveAllTo(pending);
  while (!pending.empty()) {
    std::unique_ptr<Element> element = std::move(pending.back());
    pending.pop_back();
    // A text element has no lists; reading them would misread its bytes.
    if (element->m_id != ElemText) element->m_lists.children.MoveAllTo(pending);
  }
  m_lists.~Lists();
}

// Constant initialisation makes these usable from other static initialisers, whatever order those
// run in.
constinit const ChildList<Element> Element::kNoChildren;
constinit const AttributeList Element::kNoAttributes;

// A destroying delete runs before any destructor, while the id can still be read. With an ordinary
// one, deleting through an Element pointer would run only ~Element, and a form's vector of
// controls would leak.
void Element::operator delete(Element* element, std::destroying_delete_t) {
  switch (element->Id()) {
    case ElemText:
      static_cast<TextElement*>(element)->~TextElement();
      break;
    case ElemForm:
      static_cast<FormElement*>(element)->~FormElement();
      break;
    case ElemScript:
      static_cast<ScriptElement*>(element)->~ScriptElement();
      break;
    case ElemStyle:
      static_cast<StyleElement*>(element)->~StyleElement();
      break;
    default:
      if (IsControl(element->Id())) static_cast<ControlElement*>(element)->~ControlElement();
      else element->~Element();
      break;
  }
  TreeMemoryObject::operator delete(element);
}

Element* Element::OwnerForm() const {
  // The cast is valid only for ids that CreateElement makes as ControlElement, hence the test
  // first.
  return IsControl(Id()) ? static_cast<const ControlElement*>(this)->m_ownerForm : nullptr;
}

Element* Element::Append(ElementId id, CreateStatus* status) {
  if (m_id == ElemText) {
    if (status) *status = CreateStatus::kRefused;
    return nullptr;
  }
  std::unique_ptr<Element> child = CreateElement(id, this);
  // Taken before the move below, which leaves child empty.
  Element* result = child.get();
  if (result) {
    try {
      m_lists.children.push_back(std::move(child));
    } catch (const std::bad_alloc&) {
      result = nullptr;
    }
  }
  if (status) *status = result ? CreateStatus::kCreated : CreateStatus::kFailed;
  return result;
}

// The WML form is tried only when the plain name is unknown. plain must stay declared before wml,
// because members are initialised in declaration order. name is a view, so the caller's string
// must outlive this object.
TagName::TagName(std::string_view lowerName)
    : name(lowerName),
      plain(ElementIdFromName(lowerName)),
      wml(plain != ElemUnknown ? plain : ElementIdFromName(MapWmlElementName(lowerName))) {}

Element* Element::CreateChild(std::string_view lowerName, CreateStatus* status) {
  return CreateChild(TagName(lowerName), status);
}

Element* Element::CreateChild(const TagName& tag, CreateStatus* status) {
  // The context of this element, the parent to be, picks the id, since the child does not exist
  // yet.
  const ElementId id = tag.In(m_wmlContext != 0);
  // A negative answer means not allowed. An unknown id is caught first and never reaches the
  // content model.
  if (id == ElemUnknown || IsAllowedChild(Id(), id) < 0) {
    if (status) *status = id == ElemUnknown ? CreateStatus::kUnknown : CreateStatus::kRefused;
    return nullptr;
  }
  return Append(id, status);
}

Element* Element::AppendChild(ElementId id) { return Append(id, nullptr); }

bool Element::SetAttribute(std::string_view lowerName, std::string_view value) {
  const AttributeId id =
      AttributeIdFromName(m_wmlContext ? MapWmlAttributeName(lowerName) : lowerName);
  // The text test keeps the Append below from writing to lists that a text element does not have.
  if (m_id == ElemText || id == AttrUnknown || IsAllowedAttribute(Id(), id) < 0) return false;
  if (!ValueIsAccepted(Id(), id, value)) return false;
  try {
    m_lists.attributes.Append(id, value);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Element::AddText(const char* bytes, std::size_t length) {
  // Append does not consult the content model, so it is checked here. Each successful call adds a
  // separate child; runs are not joined to earlier text.
  if (IsAllowedChild(Id(), ElemText) < 0) return false;
  auto* text = static_cast<TextElement*>(Append(ElemText, nullptr));
  if (!text) return false;
  try {
    text->SetText(std::string_view(bytes, length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Element::AppendImpliedParagraph() {
  // Going through CreateChild keeps the content model in force, which AppendChild would not; a
  // refusal is ignored.
  if (m_id == ElemWmlCard || m_id == ElemBody) CreateChild("p");
}

int Element::IsNamed(std::string_view lowerName) const {
  const ElementId id = ElementIdFromName(m_wmlContext ? MapWmlElementName(lowerName) : lowerName);
  if (id == ElemUnknown) return -1;
  return id == m_id ? 0 : 1;
}

std::optional<ElementAttribute> Element::FindAttribute(AttributeId id) const {
  // SetAttribute stores attributes of a WML element under their mapped names, so the id asked for
  // is mapped too; otherwise the lookup could miss them.
  if (m_wmlContext) id = static_cast<AttributeId>(RemapWmlAttributeId(id));
  for (const ElementAttribute attribute : Attributes())
    if (attribute.id == id) return attribute;
  return std::nullopt;
}

const char* Element::GetAttribute(AttributeId id, const char* defaultValue) const {
  const std::optional<ElementAttribute> attribute = FindAttribute(id);
  // Usable as a C string because the list keeps a zero byte after each value.
  return attribute ? attribute->value.data() : defaultValue;
}

int Element::GetIntAttribute(AttributeId id, int defaultValue) const {
  const std::optional<ElementAttribute> attribute = FindAttribute(id);
  if (!attribute) return defaultValue;
  const char* p = attribute->value.data();
  while (IsWhiteSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Wider than int, so that the range can be judged after the digits are read: " -12" skips the
  // blank, notes the sign, reads 12 and gives -12.
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capped at 2147483648, so a digit string of any length cannot overflow the 64-bit value.
    if (value > std::int64_t{INT_MAX} + 1) value = std::int64_t{INT_MAX} + 1;  // saturate
  }
  // Anything after the digits rejects the value, even a blank: "12px" and "12 " both give the
  // default.
  if (*p != '\0') return defaultValue;
  if (negative) value = -value;
  // An empty value or a lone sign ends up as 0 and so gives the default. The limits themselves are
  // refused too: 2147483646 is accepted, 2147483647 is not.
  if (value == 0 || value >= INT_MAX || value <= INT_MIN) return defaultValue;
  return static_cast<int>(value);
}

bool Element::GetBoolAttribute(AttributeId id, bool defaultValue) const {
  const std::optional<ElementAttribute> attribute = FindAttribute(id);
  if (!attribute) return defaultValue;
  const std::string_view value = attribute->value;
  // Accepts the attribute's own name as its value, as in checked="checked"; a value such as "yes"
  // falls through to the default.
  if (value.empty() || EqualsNoCaseAscii(value, "true") || EqualsNoCaseAscii(value, AttributeName(id)))
    return true;
  if (EqualsNoCaseAscii(value, "false")) return false;
  return defaultValue;
}

bool Element::IsStyleSheetLink() const {
  // Stands in for absent attributes, so that no string_view is built from a null pointer. The
  // comparisons are exact: "Stylesheet" does not match.
  const char* none = "";
  return std::string_view(GetAttribute(AttrRel, none)) == "stylesheet" &&
         std::string_view(GetAttribute(AttrType, none)) == "text/css" &&
         *GetAttribute(AttrHref, none) != '\0';
}

TextElement::TextElement(Element* parent, std::string_view text)
    : Element(ElemText, parent) {
  // The base constructor has already made m_text, empty. CreateElement passes no text, so AddText
  // sets the bytes afterwards, where it can catch a failure.
  m_text.Assign(text);
}

void FormElement::AddControl(Element* control) {
  // The form only points to its controls; the tree owns them. Registering a control with a second
  // form changes its owner but leaves it in the first form's list.
  if (IsControl(control->Id())) static_cast<ControlElement*>(control)->m_ownerForm = this;
  m_controls.push_back(control);
}

bool Element::ReadRawContent(CharSource& source) {
  if (m_id != ElemScript && m_id != ElemStyle) return false;
  const std::string terminator = "</" + std::string(ElementName(Id())) + ">";
  const std::size_t n = terminator.size();
  std::string collected;
  // Next gives 0 at the end of the input. Bytes from 0x80 up are negative as signed char, so the
  // test must be for zero and not for a positive value.
  for (signed char c; (c = source.Next()) != 0;) {
    collected += static_cast<char>(c);
    // Only a > can complete the end tag, so other characters skip the comparison; the size test
    // keeps the subtraction from wrapping. With "a=1</SCRIPT>", 12 characters are collected and
    // the last 9 cut, leaving "a=1".
    if (c == '>' && collected.size() >= n &&
        EqualsNoCaseAscii(std::string_view(collected).substr(collected.size() - n), terminator)) {
      collected.resize(collected.size() - n);
      break;
    }
  }
  // Without its end tag, the rest of the input is the element's text.
  if (!collected.empty()) AddText(collected.data(), collected.size());
  return true;
}

// A kind with members of its own needs a matching case in Element::operator delete, or it would be
// destroyed as a plain Element. The nothrow form of new turns lack of memory into the null pointer
// that Append checks for.
std::unique_ptr<Element> CreateElement(ElementId id, Element* parent) {
  switch (id) {
    case ElemText: return std::unique_ptr<Element>(new (std::nothrow) TextElement(parent));
    case ElemForm: return std::unique_ptr<Element>(new (std::nothrow) FormElement(parent));
    case ElemScript: return std::unique_ptr<Element>(new (std::nothrow) ScriptElement(parent));
    case ElemStyle: return std::unique_ptr<Element>(new (std::nothrow) StyleElement(parent));
    default:
      if (IsControl(id)) return std::unique_ptr<Element>(new (std::nothrow) ControlElement(id, parent));
      return std::unique_ptr<Element>(new (std::nothrow) Element(id, parent));
  }
}
