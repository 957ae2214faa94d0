#include "markup/dom/text_node.h"

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "platform/sys/codepage.h"
#include "style/computed_style.h"

namespace {

using platform::IsSpace16;
using platform::ToLower16;
using platform::ToUpper16;

enum WhiteSpace { kWhiteSpaceNormal = 0, kWhiteSpacePre = 1 };
enum TextTransform { kCapitalize = 0, kUppercase = 1, kLowercase = 2, kNoTransform = 3 };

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

// Most runs of a page are a few dozen bytes of ASCII without a reference.
constexpr std::size_t kPlainRunMax = 256;

// Widens a short run of ASCII that holds no '&' and no zero, collapsing its
// white space as it goes: what converting, decoding references and then
// collapsing would make of it, in one pass. False for any other run.
bool WidenPlainRun(std::string_view bytes, bool stripLeading, char16_t* to, std::size_t& length) {
  if (bytes.size() > kPlainRunMax) return false;
  std::size_t out = 0;
  bool previousSpace = stripLeading;
  for (const char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80 || c == '&' || c == 0) return false;
    if (c >= 9 && c <= 13) c = ' ';
    if (c == ' ' && previousSpace) continue;
    previousSpace = c == ' ';
    to[out++] = c;
  }
  length = out;
  return true;
}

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
  const ComputedStyle* style = GetComputedStyle();
  const int whiteSpace = KeywordOf(style, kWhiteSpace, kWhiteSpaceNormal);
  const int transform = KeywordOf(style, kTextTransform, kNoTransform);
  const bool firstChild = m_parent && !m_parent->Children().empty() && m_parent->Children().front().get() == this;
  const UINT codePage = GetDocument()->GetEffectiveCodePage();
  if (whiteSpace != kWhiteSpacePre && transform == kNoTransform && (codePage == CP_UTF8 || codePage == CP_ACP)) {
    char16_t plain[kPlainRunMax];
    std::size_t length = 0;
    if (WidenPlainRun(element->Text(), firstChild, plain, length)) {
      m_text.Assign(WideStringView(plain, length));
      return;
    }
  }
  // One buffer serves the texts of a whole page, hundreds of thousands of
  // them on a big one; a long text's room is not kept.
  thread_local WideString text;
  NarrowToWide(element->Text(), codePage, true, text);
  if (whiteSpace == kWhiteSpacePre) {
    std::erase(text, u'\r');
  } else {
    CollapseWhitespace(text, firstChild);
  }
  ApplyTransform(text, transform);
  m_text.Assign(text);
  if (text.capacity() > kKeptConversionRoom) WideString().swap(text);
}

void TextNode::Refresh() {
  if (m_ownElement || !m_element->InWmlContext()) return;
  m_text.Assign(GetDocument()->SubstituteShown(m_text.View()));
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
