#include "markup/dom/tests/dom_fixture.h"

#include <fstream>
#include <sstream>

#include "markup/dom/text_node.h"
#include "markup/parser/markup_parser.h"

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(MARLIX_SOURCE_DIR) + "/markup/dom/tests/data/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<ParseTreeBuilder> ParseMarkup(const std::string& text) { return ParseMarkupText(text); }

namespace {

class CountingImage : public AnimatedImageLink {
 public:
  explicit CountingImage(int& decoded) : m_decoded(decoded) {}
  bool Load(const unsigned char*, std::size_t length, int) override {
    m_decoded += static_cast<int>(length);
    return true;
  }
  void Clear() override {}

 private:
  int& m_decoded;
};

}  // namespace

std::unique_ptr<AnimatedImageLink> FakeView::CreateAnimatedImage() { return std::make_unique<CountingImage>(decoded); }

LoadedDocument::LoadedDocument(const std::string& text, const std::string& url, const char* card) {
  document.Clear();
  document.SetView(&view);
  document.SetUrl(url);
  document.Load(ParseMarkup(text));
  document.BuildNodeTree(card);
}

std::string DumpNodes(const Node* root) {
  std::string out;
  if (!root) return out;
  struct Item {
    const Node* node;
    int depth;
  };
  std::vector<Item> pending{{root, 0}};
  while (!pending.empty()) {
    Item item = pending.back();
    pending.pop_back();
    out.append(static_cast<std::size_t>(item.depth) * 2, ' ');
    if (auto* text = dynamic_cast<const TextNode*>(item.node)) {
      out += "#text \"" + platform::ToUtf8(text->GetText()) + "\"";
    } else {
      out += std::string(ElementName(item.node->GetElementId()));
      if (!item.node->GetId().empty()) out += " #" + platform::ToUtf8(item.node->GetId());
    }
    out += "\n";
    const auto& children = item.node->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({it->get(), item.depth + 1});
  }
  return out;
}
