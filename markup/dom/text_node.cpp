#include "markup/dom/text_node.h"

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "style/computed_style.h"

namespace {

using platform::IsSpace16;
using platform::ToLower16;
using platform::ToUpper16;

enum WhiteSpace { kWhiteSpaceNormal = 0, kWhiteSpacePre = 1 };
enum TextTransform { kCapitalize = 0, kUppercase = 1, kLowercase = 2 };

int KeywordOf(const ComputedStyle* style, CssPropertyId id, int fallback) {
  if (!style) return fallback;
  const CssValue* value = style->GetValue(id);
  return value && value->m_kind == CssKind::kInteger ? value->m_int : fallback;
}

void ApplyTransform(WideString& text, int transform) {
  bool afterSpace = true;
  for (char16_t& c : text) {
    switch (transform) {
      case kCapitalize:
        if (afterSpace) c = ToUpper16(c);
        break;
      case kUppercase:
        c = ToUpper16(c);
        break;
      case kLowercase:
        c = ToLower16(c);
        break;
      default:
        return;
    }
    afterSpace = IsSpace16(c);
  }
}

// Units of room the conversion buffer keeps between texts.
constexpr std::size_t kKeptConversionRoom = 4096;

}  // namespace

// A page's commonest node: every byte here is paid hundreds of thousands
// of times on a big page.
static_assert(sizeof(TextNode) <= 56);

TextNode::TextNode(Document*, Element* element) : Node(element, true) {
  if (!element) {
    m_element = new TextElement(nullptr);
    m_ownElement = 1;
  }
}

TextNode::~TextNode() {
  if (m_ownElement) delete m_element;
}

void TextNode::SetText(WideStringView text) {
  if (m_ownElement) m_text.Assign(text);
}

void TextNode::Load() {
  if (m_ownElement) return;
  const auto* element = static_cast<const TextElement*>(m_element);
  // One buffer serves the texts of a whole page, hundreds of thousands of
  // them on a big one; a long text's room is not kept.
  thread_local WideString text;
  NarrowToWide(element->Text(), GetDocument()->GetEffectiveCodePage(), true, text);
  const ComputedStyle* style = GetComputedStyle();
  if (KeywordOf(style, kWhiteSpace, kWhiteSpaceNormal) == kWhiteSpacePre) {
    std::erase(text, u'\r');
  } else {
    const bool firstChild = m_parent && !m_parent->Children().empty() && m_parent->Children().front().get() == this;
    CollapseWhitespace(text, firstChild);
  }
  ApplyTransform(text, KeywordOf(style, kTextTransform, 3));
  m_text.Assign(text);
  if (text.capacity() > kKeptConversionRoom) WideString().swap(text);
}

void TextNode::Refresh() {
  if (m_ownElement || !m_element->InWmlContext()) return;
  m_text.Assign(SubstituteVariables(m_text.View(), nullptr, GetDocument()->GetVariables()));
}

QuoteNode::QuoteNode(Document* document, Element* element) : ElementNode(document, element) {}

QuoteNode::~QuoteNode() {
  // The quote text nodes point into m_quoteText: let them go first.
  m_children.clear();
}

void QuoteNode::Load() {
  if (m_quoteText) return;
  for (Node* node = m_parent; node; node = node->GetParentNode()) {
    if (node->GetElementId() != ElemQ) continue;
    if (auto* quote = dynamic_cast<QuoteNode*>(node); quote && quote->m_quoteMark == kDoubleMark) {
      m_quoteMark = kSingleMark;
    }
    break;
  }
  m_quoteText = std::make_unique<TextElement>(m_element, std::string_view(&m_quoteMark, 1));
  InsertFirstChild(std::make_unique<TextNode>(m_document, m_quoteText.get()));
  AppendChild(std::make_unique<TextNode>(m_document, m_quoteText.get()));
}
