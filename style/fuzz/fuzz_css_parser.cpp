// Feeds arbitrary UTF-16 text to every entry of the CSS parser, then
// matches and cascades the result against a small tree.
#include <cstddef>
#include <cstdint>

#include "base/url/url.h"
#include "style/computed_style.h"
#include "style/css_parser.h"
#include "style/css_property_table.h"
#include "style/style_node.h"
#include "style/style_sheet_set.h"

namespace {

class FuzzNode : public StyleNode {
 public:
  FuzzNode(ElementId element, FuzzNode* parent, const Url& url) : m_element(element), m_parent(parent), m_url(url) {}
  ElementId GetElementId() const override { return m_element; }
  std::string_view GetElementAttribute(AttributeId id) const override {
    return id == AttrStyle ? std::string_view(m_style) : id == AttrWidth ? "50%" : "";
  }
  WideStringView GetIdText() const override { return u"x"; }
  WideStringView GetClassText() const override { return u"a b"; }
  StyleNode* GetParent() const override { return m_parent; }
  StyleNode* GetPreviousElementSibling(const StyleNode*) const override { return nullptr; }
  const ComputedStyle* GetComputedStyle() const override {
    return m_ownStyle ? m_ownStyle.get() : m_parent ? m_parent->GetComputedStyle() : nullptr;
  }
  const Url& GetDocumentUrl() const override { return m_url; }

  std::string m_style;
  StyleRef m_ownStyle;

 private:
  ElementId m_element;
  FuzzNode* m_parent;
  const Url& m_url;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WideString text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  Url base;
  base.Set("http://example.test/a/b.css", false);

  StyleSheetSet set;
  std::vector<StyleImport> imports;
  WideTextStream stream(text);
  CssParser parser;
  set.Add(parser.ParseStyleSheet(kOriginAuthor, stream, base, CssMedia::kAll, CascadeOrder(0, 0xFFFFFFFF), &imports));
  CssParser mediaParser;
  mediaParser.ParseMediaList(text);
  CssParser valueParser;
  valueParser.ParsePropertyValue(size % kCssPropertyCount, text);

  FuzzNode body(ElemBody, nullptr, base);
  FuzzNode p(ElemP, &body, base);
  p.m_style = std::string(reinterpret_cast<const char*>(data), size);
  body.m_ownStyle = set.ComputeStyle(body, CssMedia::kHandheld);
  std::unique_ptr<ComputedStyle> copy = set.ComputeStyle(p, CssMedia::kHandheld)->Copy();
  ComputedStyle* own = copy.get();
  p.m_ownStyle = StyleRef(std::move(copy));
  own->AddState(StyleState::kLink);
  own->AddState(StyleState::kFocus);
  own->RemoveState(StyleState::kLink);
  return 0;
}
