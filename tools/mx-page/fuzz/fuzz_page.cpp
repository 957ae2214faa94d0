// The whole page path on bytes from outside: the page loader delivers them
// as a page of the type the first byte picks, in the code page the second
// picks; the document takes the tree, builds the node tree of its first
// cards with every computed style, renews it for a forced charset, and
// mx-page prints it.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

#include "loading/events/loader_event.h"
#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/document_parsing.h"
#include "loading/page_loader/page_loader.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/tree/parse_tree_builder.h"
#include "tools/mx-page/page_printing.h"

namespace {

class Host : public PageLoaderListener, public DocumentOwner {
 public:
  void Wake() override {}
  void Ask(LoaderQuery&) override {}
  bool ConfirmResubmit() override { return false; }
  std::optional<std::string> LookupResource(std::int32_t) override { return std::nullopt; }
  void Submit(const char*, const char*, const char*, std::size_t, bool, SubmittedPassword) override {}
  void ActivateElement(Node*, int) override {}
  bool IsVisited(const char*) override { return false; }
};

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

constexpr ContentType kTypes[] = {kContentWapXhtml, kContentWml, kContentHtml, kContentXhtml};
constexpr std::int32_t kCodePages[] = {0, 65001, 1252, 932, 1251};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static Host host;
  static CookieJar cookies;
  static DiskCache cache;
  static PageLoader loader(host, cookies, cache);
  static Document document(&host);
  static NullBuffer nothing;
  static std::ostream out(&nothing);

  const ContentType type = kTypes[data[0] % std::size(kTypes)];
  const std::int32_t codePage = kCodePages[data[1] % std::size(kCodePages)];
  const char* text = reinterpret_cast<const char*>(data + 2);
  loader.DeliverDocument(text, static_cast<std::uint32_t>(size - 2), type, codePage, nullptr, false, true, true);
  std::unique_ptr<ParsedDocument> parsed;
  while (std::unique_ptr<LoaderEvent> event = loader.Events().Pop()) {
    if (event->Code() != kEventParsedDocument) continue;
    if (auto* object = dynamic_cast<ObjectEvent*>(event.get())) parsed = object->Take<ParsedDocument>();
  }
  if (!parsed) return 0;

  document.SetUrl("http://fuzz.test/dir/page");
  document.GetStyleSheetSet()->SetCssCaseInsensitive(parsed->cssCaseInsensitive);
  document.Load(std::move(parsed->tree));
  document.BuildNodeTree("");
  PrintNodeTree(out, document);
  PrintCards(out, document);
  PrintFocusOrder(out, document);
  // The next cards of a deck, each entered as a navigation would.
  int cards = 0;
  if (const Element* root = document.GetParseTree()->GetRoot()) {
    for (const auto& child : root->Children()) {
      if (child->Id() != ElemWmlCard || ++cards > 3) continue;
      document.BuildNodeTree(child->GetAttribute(AttrId, ""));
    }
  }
  document.SetEncoding(2252);
  PrintNodeTree(out, document);
  return 0;
}
