/*
 * Fills a ParseTreeBuilder from response text along one of two paths: markup goes through the
 * holder's parser, while plain text is fed to the builder directly as element and character
 * events. Both begin with Reset, so the holder's earlier tree is gone even when the parse then
 * fails.
 */
#include "loading/page_loader/document_parsing.h"

#include "base/text/charset_maps.h"
#include "base/text/text_conversion.h"
#include "platform/sys/memory_pages.h"

namespace {

void SetCodePage(ParseTreeBuilder& builder, std::int32_t codePage) {
  builder.SetCodePage(codePage);
  builder.SetGdiCharset(CodePageToCharset(static_cast<UINT>(codePage)));
}

}  // namespace

ParseTreeBuilder& ParseTreeHolder::Reset(const char* text, std::uint32_t length) {
  // The old builder may still point at the old source: it goes first.
  builder_.reset();
  source_ = std::make_unique<CharSource>(text != nullptr ? text : "", text != nullptr ? length : 0);
  builder_ = std::make_unique<ParseTreeBuilder>(source_.get());
  return *builder_;
}

bool ParseDocument(ParseTreeHolder& holder, const char* text, std::uint32_t length, std::int32_t codePage) {
  platform::PrepareMemoryForDocument(length);
  ParseTreeBuilder& builder = holder.Reset(text, length);
  SetCodePage(builder, codePage);
  MarkupParser& parser = holder.Parser();
  int result = parser.Parse(*holder.Source(), &builder, true);
  // The parser stops at a declared encoding so that the code page can be set before the rest is
  // read. Resume then goes on, also when the declared name is unknown or the transport's code page
  // stands.
  if (result == kParseEncodingDeclared) {
    const UINT declared = CharsetMaps::Instance().CodePageOf(parser.DeclaredEncoding());
    if (declared != 0 && builder.CodePage() == 0) SetCodePage(builder, static_cast<std::int32_t>(declared));
    result = parser.Resume();
  }
  return result == kParseOk;
}

void WrapPlainText(ParseTreeHolder& holder, const char* text, std::uint32_t length, std::int32_t codePage) {
  // The source stays empty because the text goes straight to Characters.
  ParseTreeBuilder& builder = holder.Reset(nullptr, 0);
  static const char* const kWrappers[] = {"html", "body", "pre"};
  const ParseAttributes none;
  for (const char* name : kWrappers) builder.StartElement("", name, name, none);
  if (text != nullptr && length > 0) builder.Characters(text, length);
  for (int i = 2; i >= 0; --i) builder.EndElement("", kWrappers[i], kWrappers[i]);
  SetCodePage(builder, codePage);
}
