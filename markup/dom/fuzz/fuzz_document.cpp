// Pages from the network become documents: parse the bytes, load them,
// build the first card's nodes, force a charset and substitute variables.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/document/variables.h"
#include "markup/parser/markup_parser.h"
#include "markup/tree/parse_tree_builder.h"

namespace {

class NullOwner : public DocumentOwner {
 public:
  void Submit(const char*, const char*, const char*, std::size_t, bool, SubmittedPassword) override {}
  void ActivateElement(Node*, int) override {}
  bool IsVisited(const char*) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CharSource source(text.data(), text.size());
  auto builder = std::make_unique<ParseTreeBuilder>(&source);
  MarkupParser parser;
  int code = parser.Parse(source, builder.get(), true);
  while (code == kParseEncodingDeclared) code = parser.Resume();

  NullOwner owner;
  Document document(&owner);
  document.Clear();
  document.SetUrl("http://fuzz.test/dir/page");
  document.GetVariables().Set(u"a", u"x y");
  document.Load(std::move(builder));
  document.BuildNodeTree("");
  document.SetEncoding(2252);

  const WideString wide = NarrowToWide(text, 0);
  SubstituteVariables(wide, nullptr, document.GetVariables());
  return 0;
}
