// Turning response text into a parse tree: the holder of the tree being
// built, the markup parse with its encoding rule, plain text wrapped as a
// preformatted page, and the object that carries a finished tree to the UI.
#pragma once

#include <cstdint>
#include <memory>

#include "markup/parser/char_source.h"
#include "markup/parser/markup_parser.h"
#include "markup/tree/parse_tree_builder.h"

// The object of loader event 1. The selector case rule belongs to this tree
// and is applied to its document's style sheets on the UI thread.
struct ParsedDocument {
  std::unique_ptr<ParseTreeBuilder> tree;
  bool cssCaseInsensitive = false;
};

// The builder being filled and the parser and input that feed it. At most
// one builder at a time; each parse replaces it.
class ParseTreeHolder {
 public:
  ParseTreeHolder() = default;
  ParseTreeHolder(const ParseTreeHolder&) = delete;
  ParseTreeHolder& operator=(const ParseTreeHolder&) = delete;

  // Replaces the builder by a new one reading `text` (null text: no input).
  ParseTreeBuilder& Reset(const char* text, std::uint32_t length);
  ParseTreeBuilder* Builder() { return builder_.get(); }
  CharSource* Source() { return source_.get(); }
  MarkupParser& Parser() { return parser_; }
  // Moves the builder out (the holder is empty afterwards).
  std::unique_ptr<ParseTreeBuilder> Take() { return std::move(builder_); }

 private:
  std::unique_ptr<ParseTreeBuilder> builder_;
  std::unique_ptr<CharSource> source_;
  MarkupParser parser_;
};

// Parses `text` into a new builder of the holder. A code page named by the
// transport (not 0) wins over the encoding the document declares. True when
// the parser finished without error.
bool ParseDocument(ParseTreeHolder& holder, const char* text, std::uint32_t length, std::int32_t codePage);
// Builds html/body/pre around the whole text, which is not scanned for markup.
void WrapPlainText(ParseTreeHolder& holder, const char* text, std::uint32_t length, std::int32_t codePage);
