/*
 * Turns a parse tree into a page that can be shown. Load settles the code page, counts the style
 * sheets and enters pictures and sheets in the resource map; BuildNodeTree then makes the nodes of
 * one card and indexes its images and image maps. References have their variables substituted
 * before they are resolved against m_url, so the URL and the variables must be set before Load.
 * The raw pointers into the node tree are dropped in ForgetNodes whenever that tree is replaced.
 */
#include "markup/document/document.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/http/header_lookup.h"
#include "base/memory/address_sanitizer.h"
#include "base/text/ascii_no_case.h"
#include "base/text/charset_maps.h"
#include "base/text/text_conversion.h"
#include "markup/document/card_events.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/simple_nodes.h"
#include "markup/tree/parse_tree_builder.h"
#include "style/css_parser.h"
#include "style/wide_input_stream.h"

namespace {

// The whole 32-bit range, the step Load starts from before CountStyleSheets passes its counts to
// Split.
constexpr std::uint32_t kAllStep = 0xFFFFFFFF;

// A null part becomes an empty string, so the result can be used as a map key.
std::string WithoutFragment(const Url& url) {
  const char* whole = url.GetPart(UrlPart::Whole);
  return whole ? std::string(whole) : std::string();
}

// Every element of the subtree in document order, without recursion.
template <typename Visit>
void ForEachElement(Element* root, Visit visit) {
  std::vector<Element*> pending{root};
  while (!pending.empty()) {
    Element* element = pending.back();
    pending.pop_back();
    visit(element);
    // Pushed last to first, so the first child is popped next: for children A and B, A and all
    // below it are visited before B. The root must not be null.
    const auto& children = element->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
  }
}

std::string Unquoted(std::string text) {
  // The length check keeps a lone quote from counting as both the opening and the closing one. A
  // quoted "utf-8" loses its quotes, while text with two different quotes at its ends stays as it
  // is.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

}  // namespace

Document::Document(DocumentOwner* owner) : m_owner(owner) {}

namespace {

// A parse tree of this many elements goes on a thread of its own: a big
// page's takes a good part of the page's teardown, a small one's less than
// starting a thread.
constexpr std::size_t kParseTreeAsideFrom = 8192;

}  // namespace

Document::~Document() {
  // Nodes and what they hold read no element of the parse tree as they go
  // (the boxes, which read their nodes, went with the view), so a big tree
  // goes beside them; both are gone when the document is.
  std::thread parseTree;
  if (m_parseTree && m_elementCount >= kParseTreeAsideFrom) {
    try {
      // The closure owns the tree, so m_parseTree is null from here on and the tree is destroyed
      // on one thread only.
      parseTree = std::thread([tree = std::move(m_parseTree)]() mutable { tree.reset(); });
    } catch (const std::system_error&) {
      // No thread to be had: the tree went with the failed start.
    }
  }
  m_nodeTree.reset();
  m_imageMaps.clear();
  // Destroying a std::thread that is still joinable ends the process, so the join has to come
  // before the end of this scope.
  if (parseTree.joinable()) parseTree.join();
}

void Document::SetUrl(std::string_view url) { m_url.Resolve(url, false); }

// The steps depend on each other: the code page must be known before attributes are decoded, and
// the sheets counted before CollectResources hands out cascade positions. Clearing the resources
// also retires their serial numbers, so answers still on their way for the previous page match no
// live entry.
void Document::Load(std::unique_ptr<ParseTreeBuilder> tree) {
  m_parseTree = std::move(tree);
  m_elementCount = 0;
  m_resources.Clear();
  m_metaRefresh = nullptr;
  m_styleSheets.Clear();
  m_order = 0;
  m_step = kAllStep;
  Element* root = m_parseTree ? m_parseTree->GetRoot() : nullptr;
  if (!root) return;
  // A code page of 0 from the parse tree leaves the choice to the page's meta elements.
  m_codePage = static_cast<std::uint32_t>(m_parseTree->CodePage());
  m_gdiCharset = m_parseTree->GdiCharset();
  ReadMetaElements(root);
  CountStyleSheets(root);
  ForEachElement(root, [this](Element* element) {
    ++m_elementCount;
    CollectResources(element);
  });
}

// Looks only at the direct children of the first head. The first Content-Type with a known charset
// wins, whereas of several refresh elements the last is kept.
void Document::ReadMetaElements(Element* root) {
  Element* head = nullptr;
  for (const auto& child : root->Children()) {
    if (child->Id() == ElemHead) {
      head = child.get();
      break;
    }
  }
  if (!head) return;
  for (const auto& child : head->Children()) {
    if (child->Id() != ElemMeta) continue;
    const char* equiv = child->GetAttribute(AttrHttpEquiv, "");
    if (EqualsNoCaseAscii(equiv, "Content-Type")) {
      if (m_codePage != 0) continue;
      auto charset = FindHeaderParameter(child->GetAttribute(AttrContent, ""), "charset");
      if (!charset) continue;
      const UINT codePage = CharsetMaps::Instance().CodePageOf(Unquoted(*charset));
      // An unknown charset name leaves m_codePage at 0, so a later meta element can still set it.
      if (codePage == 0) continue;
      m_codePage = codePage;
      m_gdiCharset = CodePageToCharset(codePage);
    } else if (EqualsNoCaseAscii(equiv, "refresh")) {
      m_metaRefresh = child.get();
    }
  }
}

// Uses the same tests as CollectResources and covers the whole tree, so sheets outside the head
// are counted too.
void Document::CountStyleSheets(Element* root) {
  std::uint32_t styles = 0;
  std::uint32_t links = 0;
  ForEachElement(root, [&](Element* element) {
    if (element->Id() == ElemStyle) ++styles;
    else if (element->Id() == ElemLink && element->IsStyleSheetLink()) ++links;
  });
  Split(links, styles);
}

std::uint32_t Document::MediaMaskOf(Element* element) {
  const WideString media = NarrowToWide(element->GetAttribute(AttrMedia, ""), GetEffectiveCodePage(), true);
  // A missing or empty media attribute means all media. A list that parses to 0 makes
  // RequestStyleSheet turn a link down.
  if (media.empty()) return CssMedia::kAll;
  CssParser parser;
  return parser.ParseMediaList(media);
}

bool Document::MayLoadFrom(const Url& resource) const {
  // A page from the network must not make the browser read local files.
  return resource.Scheme() != UrlScheme::File || m_url.Scheme() == UrlScheme::File;
}

bool Document::ResolveResource(WideStringView reference, Url& resolved) const {
  // The copy of the document URL is the base that Set works from. `resolved` may have been changed
  // even when the result is false, so callers use it only on true.
  resolved = m_url;
  if (!resolved.Set(WideToNarrow(reference, 0), true)) return false;
  return MayLoadFrom(resolved);
}

void Document::CollectResources(Element* element) {
  switch (element->Id()) {
    case ElemImg:
      CollectImage(element);
      break;
    case ElemLink:
      if (element->IsStyleSheetLink()) {
        const WideString href = NarrowToWide(element->GetAttribute(AttrHref, ""), GetEffectiveCodePage(), true);
        // Only an accepted link moves the cascade position on, and by a whole step; a style
        // element moves it by one.
        if (RequestStyleSheet(href, MediaMaskOf(element), *this)) m_order += m_step;
      }
      break;
    case ElemStyle:
      CollectStyleElement(element);
      break;
    default:
      break;
  }
}

void Document::CollectImage(Element* element) {
  const UINT codePage = GetEffectiveCodePage();
  const WideString src = NarrowToWide(element->GetAttribute(AttrSrc, ""), codePage, true);
  WideString alt = NarrowToWide(element->GetAttribute(AttrAlt, ""), codePage, true);
  // Variables go in before the address is resolved: with pic set to "a", a src of $(pic).gif is
  // resolved as a.gif.
  const WideString substituted = SubstituteVariables(src, nullptr, m_variables);
  if (substituted.empty()) {
    // All images left without an address share the entry under the empty key, which keeps the alt
    // text of the first.
    m_resources.Insert(std::string(), DocumentResource(kResourceImage, 0, CascadeOrder(), std::move(alt)));
    return;
  }
  Url resolved;
  if (!ResolveResource(substituted, resolved)) return;
  // Images with the same address share one entry; Insert keeps the one already there, so the first
  // alt text stays.
  m_resources.Insert(WithoutFragment(resolved), DocumentResource(kResourceImage, 0, CascadeOrder(), std::move(alt)));
}

// A style element's text is at hand, so it is parsed at once and only its imports become entries
// to be loaded. The parser gets the document as the cascade order, so m_order moves on only after
// the parse. Each import carries the media mask and order the parser gave it.
void Document::CollectStyleElement(Element* element) {
  std::string text;
  for (const auto& child : element->Children()) {
    if (child->Id() == ElemText) text += static_cast<const TextElement*>(child.get())->Text();
  }
  const WideString wide = NarrowToWide(text, GetEffectiveCodePage(), true);
  WideTextStream stream(wide);
  const std::uint32_t mask = MediaMaskOf(element);
  std::vector<StyleImport> imports;
  CssParser parser;
  parser.SetCssCaseInsensitive(m_styleSheets.IsCssCaseInsensitive());
  std::unique_ptr<StyleSheet> sheet = parser.ParseStyleSheet(kOriginAuthor, stream, m_url, mask, *this, &imports);
  if (sheet) AddStyleSheet(std::move(sheet));
  ++m_order;
  for (const StyleImport& import : imports) RequestStyleSheet(import.m_url, import.m_mediaMask, import.m_order);
}

// A mask of 0 means the sheet applies to no medium, so it is not requested. True means that the
// address was accepted, also when an entry already stood under it.
bool Document::RequestStyleSheet(WideStringView url, std::uint32_t mediaMask, const CascadeOrder& order) {
  if (url.empty() || mediaMask == 0) return false;
  const WideString substituted = SubstituteVariables(url, nullptr, m_variables);
  if (substituted.empty()) return false;
  Url resolved;
  if (!ResolveResource(substituted, resolved)) return false;
  // `order` may be the document itself, whose position moves on later, so the entry takes its own
  // copy of the two numbers.
  m_resources.Insert(WithoutFragment(resolved),
                     DocumentResource(kResourceStyleSheet, mediaMask, CascadeOrder(order.m_order, order.m_step), {}));
  return true;
}

bool Document::AddStyleSheet(std::unique_ptr<StyleSheet> sheet) {
  if (!sheet) return false;
  std::vector<WideString> urls;
  sheet->CollectUrls(urls);
  bool taken = false;
  for (const WideString& url : urls) {
    const WideString substituted = SubstituteVariables(url, nullptr, m_variables);
    if (substituted.empty()) continue;
    // The substituted URL is the key as it stands, without resolving it against the document;
    // FindImage tries such a key first.
    const std::string key = WideToNarrow(substituted, 0);
    Url target;
    if (target.Set(key, false) && !MayLoadFrom(target)) continue;
    auto [entry, inserted] = m_resources.Insert(key, DocumentResource(kResourceStylePicture, 0, CascadeOrder(), {}));
    // The entry may have been made for an img element. The mark lets DecodeImage work on it, and a
    // body that is already there is decoded now.
    if (!inserted) {
      entry->m_usedByStyleSheet = 1;
      if (!entry->m_body.empty()) entry->DecodeImage(m_view);
    }
    taken = true;
  }
  m_styleSheets.Add(std::move(sheet));
  return taken;
}

WideString Document::SubstituteShown(WideStringView text) {
  return SubstituteVariables(text, nullptr, m_variables, &m_shownRoom);
}

// Clear comes first so that the focus order, access keys and image lists hold nothing of the
// previous card when Build starts. The tab order is sorted after Build, once the new entries are
// in. Without a parse tree nothing changes, and the old nodes stay.
void Document::BuildNodeTree(const char* cardName, bool entering) {
  if (!m_parseTree) return;
  Clear();
  RenewShownRoom();
  // Set only around Build, so that IsEnteringCard is true just while the nodes are being made.
  m_entering = entering;
  m_nodeTree->Build(this, m_parseTree.get(), cardName);
  m_entering = false;
  // A meta element in the head lies deeper than CollectCardEvents looks from the deck, so it is
  // passed in itself. Both passes write the same two refresh slots and leave the others alone.
  if (m_metaRefresh) CollectCardEvents(m_nodeTree->GetCardEvents(), m_metaRefresh, m_metaRefresh);
  m_focus.SortByTabIndex();
  ForEachNode(m_nodeTree->GetRoot(), [this](Node* node) {
    if (node->GetElementId() == ElemImg) {
      const WideString src = static_cast<ImageNode*>(node)->GetSrc();
      Url resolved = m_url;
      if (!src.empty() && resolved.Resolve(WideToNarrow(src, 0), true)) {
        // A multimap, because several img nodes may show the same address.
        m_imageWaiters.emplace(WithoutFragment(resolved), static_cast<ImageNode*>(node));
      }
    } else if (node->GetElementId() == ElemMap) {
      m_imageMaps.push_back(static_cast<MapNode*>(node));
    }
  });
}

void Document::Clear() {
  // An empty tree rather than null: BuildNodeTree calls Build on it without a check.
  m_nodeTree = std::make_unique<NodeTree>();
  ForgetNodes();
}

void Document::KeepTreesUntilExit() {
  // Under the sanitizer the trees go as ever: its leak check at exit could
  // not follow the pointers the records pack into their texts.
  if constexpr (kAddressSanitized) return Clear();
  struct Trees {
    std::unique_ptr<ParseTreeBuilder> parse;
    std::unique_ptr<NodeTree> nodes;
  };
  // Never destroyed, and reachable until the end: a leak check at exit
  // finds the trees held.
  static auto* const kept = new std::vector<Trees>;
  // This leaves m_parseTree null, so BuildNodeTree does nothing and HasCard is false until another
  // Load. The destructor then has no parse tree to take apart either.
  kept->push_back({std::move(m_parseTree), std::exchange(m_nodeTree, std::make_unique<NodeTree>())});
  ForgetNodes();
}

// Runs after the node tree has been replaced. A new member that points to nodes must be emptied
// here too, as both Clear and KeepTreesUntilExit rely on it.
void Document::ForgetNodes() {
  // No node is left to share a computed style (nor its font).
  m_styleSheets.ForgetComputedStyles();
  m_focus.Reset();
  m_imageWaiters.clear();
  m_imageMaps.clear();
  m_viewLink.ClearAccessKeys();
}

bool Document::HasCard(const char* name) const { return m_parseTree && m_parseTree->HasCard(name); }

// Counts only cards directly under the root; a page without any gives 0.
int Document::CountCards() const {
  Element* root = m_parseTree ? m_parseTree->GetRoot() : nullptr;
  if (!root) return 0;
  int count = 0;
  for (const auto& child : root->Children()) {
    if (child->Id() == ElemWmlCard) ++count;
  }
  return count;
}

// The document and its view link each keep the pointer, so a view must be changed through here to
// keep them the same.
void Document::SetView(DocumentViewLink* view) {
  m_view = view;
  m_viewLink.SetView(view);
}

// The forced values are stored before the refresh, because text read again is decoded through
// GetEffectiveCodePage.
void Document::SetEncoding(std::int32_t mibEnum) {
  m_forcedMibEnum = mibEnum;
  m_forcedCodePage = MibEnumToCodePage(mibEnum);
  m_forcedGdiCharset = CodePageToCharset(m_forcedCodePage);
  // Fonts follow the character set: the styles shared so far keep theirs.
  m_styleSheets.ForgetComputedStyles();
  RefreshForEncoding();
}

void Document::RefreshForEncoding() {
  if (!m_nodeTree) return;
  // Loading registers focus entries and access keys again: start both
  // afresh, keeping the view's items bound to the unchanged nodes.
  m_focus.ClearOrder();
  m_viewLink.ClearAccessKeys();
  // The texts are read a second time; without fresh room they would draw on what the first reading
  // left.
  RenewShownRoom();
  m_nodeTree->Refresh();
  m_focus.SortByTabIndex();
}

void Document::CreateFont(const ComputedStyle& style) {
  // The view only gives the style its font, which a shared style takes too.
  if (m_view) m_view->CreateFont(const_cast<ComputedStyle&>(style));
}

WideString Document::ResolveUrl(WideStringView reference, bool fileOnly) const {
  return NarrowToWide(ResolveUrlBytes(reference, fileOnly), 0);
}

// With `fileOnly` both ends are checked: the document first, then the result, since an http:
// reference on a file: page resolves to something that is not a file. Every failure gives an empty
// string.
std::string Document::ResolveUrlBytes(WideStringView reference, bool fileOnly) const {
  if (fileOnly && m_url.Scheme() != UrlScheme::File) return std::string();
  Url resolved = m_url;
  if (!resolved.Resolve(WideToNarrow(reference, 0), true)) return std::string();
  if (fileOnly && resolved.Scheme() != UrlScheme::File) return std::string();
  return WithoutFragment(resolved);
}

// Tries the URL as a ready key, then substitutes and resolves it as CollectImage does. The picture
// belongs to its resource entry, so the pointer does not outlive the next Load; it is null until
// DecodeImage has made a picture.
AnimatedImageLink* Document::FindImage(WideStringView url) {
  if (DocumentResource* entry = m_resources.Find(WideToNarrow(url, 0))) return entry->m_picture.get();
  const WideString substituted = SubstituteVariables(url, nullptr, m_variables);
  if (substituted.empty()) return nullptr;
  Url resolved = m_url;
  if (!resolved.Set(WideToNarrow(substituted, 0), true)) return nullptr;
  DocumentResource* entry = m_resources.Find(WithoutFragment(resolved));
  return entry ? entry->m_picture.get() : nullptr;
}

MapNode* Document::FindImageMap(WideStringView useMap) const {
  if (useMap.empty()) return nullptr;
  WideString name;
  // "#menu" gives the name "menu" directly; any other form is substituted and resolved, and its
  // fragment is the name. A lone "#" finds nothing.
  if (useMap[0] == u'#') {
    name = useMap.substr(1);
  } else {
    const WideString substituted = SubstituteVariables(useMap, nullptr, m_variables);
    if (substituted.empty()) return nullptr;
    Url resolved = m_url;
    if (!resolved.Set(WideToNarrow(substituted, 0), true)) return nullptr;
    name = NarrowToWide(resolved.GetPart(UrlPart::Fragment), 0);
  }
  if (name.empty()) return nullptr;
  // With duplicate names the first map in the list wins.
  for (MapNode* map : m_imageMaps) {
    if (map->GetName() == name) return map;
  }
  return nullptr;
}
