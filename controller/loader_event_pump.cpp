// What the UI thread does with the page loader's events: attach a parsed
// document, show a card or jump to a fragment, fetch and take in the page's
// sub-resources and style sheets, run WMLScript units, and pass the rest
// on to the host's UI callbacks.
#include <cstring>
#include <utility>

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "controller/browser_controller.h"
#include "loading/fetching/files/whole_file.h"
#include "loading/page_loader/document_parsing.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/simple_nodes.h"
#include "platform/ui/windows.h"
#include "render/window_view.h"
#include "style/css_parser.h"
#include "style/style_sheet.h"
#include "style/wide_input_stream.h"

namespace {

constexpr UINT kNoFunctionText = 54;

// Event texts carry their terminator in the byte count.
std::string EventText(const std::uint8_t* bytes, std::uint32_t length) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  // The text ends at the first zero byte: "card1" sent with its terminator has length 6 and comes
  // back as five characters. Bytes without a zero are kept whole, so no terminator is required.
  const std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

template <typename T>
std::unique_ptr<T> TakeObject(LoaderEvent& event) {
  // An event that is not an ObjectEvent gives null, so a caller that reads the object itself must
  // test it first, as the parsed document case does. Otherwise the caller owns the object from
  // here on.
  auto* holder = dynamic_cast<ObjectEvent*>(&event);
  return holder != nullptr ? holder->Take<T>() : nullptr;
}

// The key of a live resource id, or the empty key for an id of a page that
// has been replaced since.
std::string ResourceKey(ResourceMap& resources, std::intptr_t id) {
  // Ids arrive signed but the map looks them up unsigned. Without this test a negative id would
  // become a huge positive one in the cast.
  if (id <= 0) return std::string();
  return resources.LookupUrl(static_cast<std::uint64_t>(id)).value_or(std::string());
}

// Whether any img node waits for the picture.
bool FeedWaitingImages(Document& document, const std::string& key, const std::uint8_t* bytes, std::size_t length) {
  // Several img nodes may wait under one address, and each of them is given the same bytes. An
  // empty range returns false, which tells the caller that no node took the data.
  auto [first, last] = document.GetImageWaiters().equal_range(key);
  for (auto it = first; it != last; ++it) it->second->AppendData(bytes, length);
  return first != last;
}

// A sheet of the page, read under the page's case rule; `imports` may be null.
std::unique_ptr<StyleSheet> ParseSheet(Document& document, std::string_view bytes, const Url& base,
                                       const DocumentResource& entry, std::vector<StyleImport>* imports) {
  CssParser parser;
  // The case rule has to be set before the sheet is parsed, since it governs how the text is read.
  // It is taken from the document's sheet set, where AttachDocument stores it before the page
  // loads.
  parser.SetCssCaseInsensitive(document.GetStyleSheetSet()->IsCssCaseInsensitive());
  const WideString wide = NarrowToWide(bytes, 0);
  WideTextStream stream(wide);
  return parser.ParseStyleSheet(kOriginAuthor, stream, base, entry.m_mediaMask, entry.m_order, imports);
}

}  // namespace

int BrowserController::ProcessLoaderEvents() {
  // A handler may lead back here while an event is being dispatched. The inner call returns at
  // once and leaves the queue alone; the outer loop takes those events in order after the current
  // one, and its local flags still cover all the changes.
  if (m_pumping) return 1;
  m_pumping = true;
  bool stylesChanged = false;
  bool layoutChanged = false;
  while (std::unique_ptr<LoaderEvent> event = m_loader->Events().Pop()) {
    Dispatch(*event, stylesChanged, layoutChanged);
  }
  // The flags gather over the whole queue, so ten sheets cost one restyle rather than ten. The
  // order matters: styles first, then the render tree built from them, then layout, then paint.
  // New picture data alone needs only the last two.
  if (stylesChanged) {
    m_view->RestyleAll();
    m_view->BuildRenderTree(true);
  }
  if (stylesChanged || layoutChanged) {
    m_view->Relayout();
    m_view->Redraw();
  }
  m_pumping = false;
  return 1;
}

void BrowserController::Dispatch(LoaderEvent& event, bool& stylesChanged, bool& layoutChanged) {
  // Either pointer is null when the event is of another class, so each case that uses one tests it
  // before reading. The two flags are only ever set to true here, never cleared, because earlier
  // events of the same run may have set them.
  auto* data = dynamic_cast<DataEvent*>(&event);
  auto* text = dynamic_cast<TextEvent*>(&event);
  switch (event.Code()) {
    case kEventAuthenticationRequired:
      OnAuthenticationRequired();
      break;
    case kEventParsedDocument: {
      OnDocumentReady();
      std::unique_ptr<ParsedDocument> parsed = TakeObject<ParsedDocument>(event);
      if (parsed != nullptr) AttachDocument(std::move(parsed->tree), parsed->cssCaseInsensitive);
      // This may open a page that was put off, and OpenUrl then records the focus of the document
      // shown. It therefore comes after the new document is attached.
      RetryAnswered();
      break;
    }
    case kEventPageSource:
      // The document delivered with the source came just before it. The
      // source is taken from the event, which takes the old one away.
      if (data != nullptr) {
        data->SwapBytes(m_pageSource);
        m_pageSourceCodePage = m_document->GetEffectiveCodePage();
      }
      break;
    case kEventSubResourceData:
      if (text != nullptr && OnResourceData(text->Value(), text->Text(), text->Bytes(), text->Length())) {
        layoutChanged = true;
      }
      break;
    case kEventJumpToFragment:
    case kEventReenterCard:
      if (data != nullptr) {
        // Both codes move within the document already loaded, hence isNew is true. Reentering a
        // card also passes skipEvents, so the card is drawn again without its entry event being
        // posted.
        ShowCard(true, EventText(data->Bytes(), data->Length()).c_str(), event.Code() == kEventReenterCard);
      }
      break;
    case kEventLoadingEnded:
      OnLoadEnded(m_cardTimer.IsRunning());
      RetryAnswered();
      break;
    case kEventRequestInformation: {
      std::unique_ptr<ResponseInfo> info = TakeObject<ResponseInfo>(event);
      OnRequestInfo(info);
      break;
    }
    case kEventResponseInformation: {
      std::unique_ptr<ResponseInfo> info = TakeObject<ResponseInfo>(event);
      OnResponseInfo(info);
      break;
    }
    case kEventLoadFailed: {
      std::unique_ptr<StatusInfo> status = TakeObject<StatusInfo>(event);
      OnLoadFailed(status);
      break;
    }
    case kEventConnected:
      OnConnected();
      break;
    case kEventConnectionFailed: {
      std::unique_ptr<StatusInfo> status = TakeObject<StatusInfo>(event);
      OnConnectFailed(status);
      break;
    }
    case kEventLoaderNotice:
      if (auto* notice = dynamic_cast<ObjectEvent*>(&event)) OnLoaderNotice(*notice);
      break;
    case kEventStyleSheetText:
      if (text != nullptr) OnStyleSheet(text->Value(), text->Bytes(), text->Length());
      stylesChanged = true;
      break;
    case kEventWmlScriptSource:
    case kEventCompiledWmlScript:
      if (text != nullptr) {
        RunScript(text->Text(), text->Bytes(), text->Length(), event.Code() == kEventWmlScriptSource);
      }
      break;
    case kEventParsingStarted:
    case kEventDocumentFailed:
      OnParseState(event.Code() == kEventDocumentFailed);
      break;
    case kEventCookieReceived:
      if (data != nullptr) OnCookieReceived(EventText(data->Bytes(), data->Length()).c_str());
      break;
    default:
      break;
  }
}

void BrowserController::AttachDocument(std::unique_ptr<ParseTreeBuilder> tree, bool cssCaseInsensitive) {
  const Url& url = m_loader->Current().GetUrl();
  m_document->SetUrl(url.GetPart(UrlPart::Whole));
  // The fragment names the card or the element to show. It is copied so that it stays valid
  // whatever happens to the loader's URL during the load.
  const std::string fragment = url.GetPart(UrlPart::Fragment);
  // The message is posted, not sent, so the attach goes on without waiting for the window to
  // handle it.
  if (HWND window = HostWindow()) PostMessageW(window, kMessageDocumentAttached, 0, 0);
  // The page's own style elements are parsed while it loads, under its rule.
  m_document->GetStyleSheetSet()->SetCssCaseInsensitive(cssCaseInsensitive);
  m_document->Load(std::move(tree));
  ShowCard(false, fragment.c_str(), false);
}

Node* BrowserController::FindFragment(const char* name) {
  NodeTree* nodes = m_document->GetNodeTree();
  if (nodes == nullptr || name == nullptr || *name == 0) return nullptr;
  return nodes->FindById(NarrowToWide(name, 0));
}

// Takes one of three ways: scroll to an element of the tree shown, rebuild the tree and leave the
// drawing to the entry event's timer, or rebuild and draw at once. isNew is true for a move within
// the loaded document and false for one just attached. The result is 1 when an entry event or page
// timer is pending, else 0.
int BrowserController::ShowCard(bool isNew, const char* name, bool skipEvents) {
  const bool isCard = m_document->HasCard(name);
  if (isNew && !isCard) {
    // A jump within the page shown: no new node tree.
    if (Node* target = FindFragment(name)) {
      FocusManager* focus = m_document->GetFocusManager();
      if (FocusItem* focused = focus->Current()) focused->Blur(false);
      focus->SetCurrent(nullptr);
      const int requested = LoadSubResources(true);
      m_view->ScrollIntoView(target, true);
      OnLoadEnded(requested > 0);
      return 0;
    }
  }

  // A name that is no card of the document is not passed on. This is also reached by a jump whose
  // name matches neither a card nor an element.
  m_document->BuildNodeTree(isCard ? name : nullptr, !skipEvents);
  // Once the event is posted nothing is drawn here. RunTimerTask runs it later and calls
  // RenderCard with the saved name and flag only if the event led nowhere, so a card that forwards
  // at once is never drawn.
  if (!skipEvents && PostEntryEvent(isNew, name)) return 1;
  return RenderCard(isNew, name);
}

// Called directly by ShowCard or later by RunTimerTask. The node tree must already be built.
// LoadSubResources does the layout, so the focus and the scroll position are set after it, and the
// page timers start last.
int BrowserController::RenderCard(bool isNew, const char* name) {
  const bool isCard = m_document->HasCard(name);
  m_view->BuildRenderTree(false);
  const int requested = LoadSubResources(isNew);
  RestoreFocus();
  if (!isNew && !isCard) {
    if (Node* target = FindFragment(name)) m_view->ScrollIntoView(target, false);
  }
  const bool timers = StartPageTimers(isNew);
  // With requests under way, the end of the load is left to the loader's own event. Only a page
  // that needed nothing more is reported as ended here.
  if (requested == 0) OnLoadEnded(timers);
  return timers ? 1 : 0;
}

// Can be called again for the same page, after a card change or when a sheet brings imports:
// m_requested keeps an entry from being requested twice. Returns the number of requests handed to
// the loader; files read from disk do not count.
int BrowserController::LoadSubResources(bool cardChange) {
  // A card change requests nothing while the page itself is still loading.
  if (cardChange && !LoaderBusy()) cardChange = false;
  const bool loadImages = SettingsStore::Instance().GetBool(kSettingLoadImages);
  m_view->Relayout();

  std::vector<Fetcher::Resource> requests;
  for (auto& [key, entry] : m_document->GetResources().GetEntries()) {
    if (key.empty()) continue;  // a picture without an address: nothing to fetch
    if (key.rfind("file:/", 0) != 0) {
      if (entry.m_body.empty()) {
        // With pictures switched off an image entry keeps m_requested at 0, so a later call can
        // still fetch it if the setting has changed. Other kinds are fetched whatever the setting.
        if (!cardChange && entry.m_requested == 0 && (loadImages || entry.m_kind != kResourceImage)) {
          entry.m_requested = 1;
          // The serial goes out with the request so that the answer can be matched to its entry by
          // id instead of by address.
          requests.push_back({key, static_cast<std::int32_t>(entry.GetSerial())});
        }
      } else if (entry.m_kind == kResourceImage) {
        // The picture has already arrived, so the img nodes that wait for it are fed from the
        // stored bytes instead of the network.
        FeedWaitingImages(*m_document, key, entry.m_body.data(), entry.m_body.size());
      }
    }
  }
  const bool stylesChanged = ReadLocalStyleSheets();
  if (stylesChanged) {
    m_view->RestyleAll();
    m_view->BuildRenderTree(true);
  }
  // When the first two conditions stop the read, local pictures stay unmarked and a later call can
  // still take them in.
  const bool picturesRead = !cardChange && loadImages && ReadLocalPictures();
  if (stylesChanged || picturesRead) m_view->Relayout();
  m_view->Redraw();
  if (requests.empty()) {
    OnIdle();
  } else {
    NoteTypedPasswords();
    m_loader->FetchResources(requests);
  }
  return static_cast<int>(requests.size());
}

bool BrowserController::ReadLocalStyleSheets() {
  bool added = false;
  // The entries are gathered first and read afterwards, so no sheet is added to the document while
  // its resource map is being walked. The stored pointers rely on the entries staying where they
  // are meanwhile.
  std::vector<std::pair<std::string, DocumentResource*>> sheets;
  for (auto& [key, entry] : m_document->GetResources().GetEntries()) {
    // Each local sheet is read once per page; a card change keeps the sheets.
    if (key.rfind("file:/", 0) == 0 && entry.m_kind == kResourceStyleSheet && entry.m_requested == 0) {
      sheets.emplace_back(key, &entry);
    }
  }
  for (auto& [key, entry] : sheets) {
    // Marked before the read, so a file that cannot be opened or parsed is not tried again at each
    // card change.
    entry->m_requested = 1;
    Url url;
    std::string bytes;
    if (!url.Set(key, false) || !ReadWholeFile(platform::ToWide(url.GetPart(UrlPart::Path)), bytes, nullptr)) {
      continue;
    }
    std::unique_ptr<StyleSheet> sheet = ParseSheet(*m_document, bytes, url, *entry, nullptr);
    if (sheet == nullptr) continue;
    m_document->AddStyleSheet(std::move(sheet));
    added = true;
  }
  return added;
}

bool BrowserController::ReadLocalPictures() {
  bool fed = false;
  std::vector<std::pair<std::string, DocumentResource*>> pictures;
  for (auto& [key, entry] : m_document->GetResources().GetEntries()) {
    // The document names file: pictures only on a page that is a file itself.
    if (key.rfind("file:/", 0) == 0 && entry.m_requested == 0 &&
        (entry.m_kind == kResourceImage || entry.m_kind == kResourceStylePicture)) {
      pictures.emplace_back(key, &entry);
    }
  }
  for (auto& [key, entry] : pictures) {
    entry->m_requested = 1;
    Url url;
    std::string bytes;
    if (!url.Set(key, false) || !ReadWholeFile(platform::ToWide(url.GetPart(UrlPart::Path)), bytes, nullptr) ||
        bytes.empty()) {
      continue;
    }
    // The |= form calls PictureArrived for each picture; a short-circuiting || would stop after
    // the first success.
    fed |= PictureArrived(key, *entry, "", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()));
  }
  return fed;
}

bool BrowserController::OnResourceData(std::intptr_t id, const char* contentType, const std::uint8_t* bytes,
                                       std::uint32_t length) {
  ResourceMap& resources = m_document->GetResources();
  const std::string key = ResourceKey(resources, id);
  DocumentResource* entry = resources.Find(key);
  if (entry == nullptr) return false;
  return PictureArrived(key, *entry, contentType, bytes, length);
}

bool BrowserController::PictureArrived(const std::string& key, DocumentResource& entry, const char* contentType,
                                       const std::uint8_t* bytes, std::uint32_t length) {
  entry.m_contentType = contentType != nullptr ? contentType : "";
  // Data is appended, so a picture may come in several pieces. The waiting nodes get only the new
  // piece, while the entry gathers the whole for nodes built later.
  entry.m_body.insert(entry.m_body.end(), bytes, bytes + length);
  switch (entry.m_kind) {
    case kResourceImage: {
      if (!FeedWaitingImages(*m_document, key, bytes, length)) return false;
      if (entry.m_usedByStyleSheet != 0) entry.DecodeImage(m_view.get());
      return true;
    }
    // A picture named by a style sheet has no img node to feed, so it is decoded from the entry
    // itself.
    case kResourceStylePicture: entry.DecodeImage(m_view.get()); return true;
    default:
      return false;
  }
}

int BrowserController::OnStyleSheet(std::intptr_t id, const std::uint8_t* bytes, std::uint32_t length) {
  ResourceMap& resources = m_document->GetResources();
  // A sheet requested for a page that has been replaced since belongs to no
  // sheet of this page.
  if (id <= 0 || !resources.IsLive(static_cast<std::uint64_t>(id))) return 1;
  const std::string key = ResourceKey(resources, id);
  DocumentResource* entry = resources.Find(key);
  if (entry == nullptr) return 1;
  entry->m_body.insert(entry->m_body.end(), bytes, bytes + length);

  Url base;
  if (!base.Set(key, false)) return 1;
  std::vector<StyleImport> imports;
  std::unique_ptr<StyleSheet> sheet =
      ParseSheet(*m_document, std::string_view(reinterpret_cast<const char*>(bytes), length), base, *entry, &imports);
  bool more = sheet != nullptr && m_document->AddStyleSheet(std::move(sheet));
  for (const StyleImport& import : imports) {
    Url target = base;
    if (import.m_url.empty() || import.m_mediaMask == 0 || !target.Resolve(WideToNarrow(import.m_url, 0), true)) {
      continue;
    }
    // An imported sheet comes from where its importer came from, never from a local file.
    if (target.Scheme() == UrlScheme::File && base.Scheme() != UrlScheme::File) continue;
    // The import becomes an ordinary resource with the order the parser gave it, so its place does
    // not depend on when it arrives. Its own imports are found the same way once its text comes
    // in.
    resources.Insert(target.GetPart(UrlPart::Whole),
                     DocumentResource(kResourceStyleSheet, import.m_mediaMask, import.m_order, {}));
    more = true;
  }
  if (more) LoadSubResources(false);
  return 1;
}

void BrowserController::RunScript(const char* url, const std::uint8_t* bytes, std::uint32_t length, bool source) {
  const std::uint8_t* unit = bytes;
  std::uint32_t unitLength = length;
  if (source) {
    // Compile takes a C string, and the copy supplies the terminator that the event's bytes need
    // not have.
    const std::string text(reinterpret_cast<const char*>(bytes), length);
    const std::uint8_t* compiled = nullptr;
    std::int32_t compiledLength = 0;
    const char* error = nullptr;
    if (m_scriptRunner.Compile(text.c_str(), &compiled, &compiledLength, &error) != 0) {
      m_scriptHost.Alert(error != nullptr ? error : "");
      // Clearing the pointer sends a failed compilation down the same way out as an empty unit.
      compiled = nullptr;
    }
    unit = compiled;
    unitLength = compiled != nullptr && compiledLength > 0 ? static_cast<std::uint32_t>(compiledLength) : 0;
  }
  if (unit == nullptr || unitLength == 0) {
    // Nothing runs, but the load that brought the unit ends as it does
    // after a run: the loader leaves that end to the script.
    OnLoadEnded(m_cardTimer.IsRunning());
    return;
  }
  auto started = std::make_unique<StatusInfo>(url, 0);
  OnScriptStarted(started);
  if (std::strchr(url, '#') == nullptr) {
    // The fragment names the function to run. Without one nothing runs,
    // and the user is told so, as of a unit the engine cannot run.
    if (LPCWSTR text = LoadResourceString(kNoFunctionText)) m_scriptHost.ShowScriptMessage(text);
  } else {
    // The previous unit's name is kept and put back after the run, so a run started inside another
    // leaves the outer name as it was.
    const std::string outer = std::exchange(m_runningUnit, url);
    const int ran = m_scriptRunner.Run(url, unit, unitLength);
    m_runningUnit = outer;
    if (ran == 0) {
      std::int32_t code = 0;
      const char* error = nullptr;
      m_scriptRunner.GetLastError(&code, &error);
      auto failed = std::make_unique<StatusInfo>(error, code);
      OnScriptFailed(failed);
    }
  }
  // Reported for each unit that was announced as started, including one that failed or named no
  // function.
  auto ended = std::make_unique<StatusInfo>(url, 0);
  OnScriptEnded(ended);
  // A page opened while the script ran was only noted by OpenUrl, which also stopped the script.
  // It is opened here, once the run is over and its end has been reported.
  OpenWaitingPage();
}
