// Feeds arbitrary bytes to the markup parser and the tree builder (lenient
// mode, as for pages), to the parser alone in the strict mode (as for push
// messages), and as UTF-16 text to the character reference decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/tables/element_tables.h"
#include "markup/parser/markup_parser.h"
#include "markup/tree/parse_tree_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  {
    CharSource source(text, size);
    ParseTreeBuilder builder(&source);
    MarkupParser parser;
    // Resuming after any code must still end: every step moves on.
    int code = parser.Parse(source, &builder, true);
    for (int i = 0; i < 8 && code != kParseOk; ++i) code = parser.Resume();
    builder.GetTitle();
    builder.GetBaseHref();
    builder.FindCard(nullptr);
  }
  {
    CharSource source(text, size);
    MarkupParser parser;
    int code = parser.Parse(source, nullptr, false);
    if (code == kParseEncodingDeclared) parser.Resume();
  }
  {
    WideString wide(size / 2, u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * 2);
    const std::size_t before = wide.size();
    DecodeEntities(wide);
    if (wide.size() > before) std::abort();  // decoding never grows a text
  }
  return 0;
}
