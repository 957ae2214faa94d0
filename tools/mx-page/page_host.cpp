#include "tools/mx-page/page_host.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "engine/events/loader_event.h"
#include "engine/fetching/files/whole_file.h"
#include "engine/page_loader/document_parsing.h"
#include "engine/page_loader/status_info.h"
#include "engine/settings/settings_store.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/sys/device_root.h"
#include "style/css_parser.h"
#include "style/style_sheet.h"
#include "style/wide_input_stream.h"

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kPageLimit{60};
constexpr std::chrono::seconds kSheetLimit{30};
constexpr const char* kCopyFolder = "mx-page";

bool IsUrl(const std::string& target) {
  for (const char* scheme : {"http://", "https://", "file:"}) {
    if (target.rfind(scheme, 0) == 0) return true;
  }
  return false;
}

// A device path of the host path when it lies under the device root.
std::optional<std::string> DevicePathOf(const fs::path& host) {
  std::error_code failed;
  const fs::path root = fs::weakly_canonical(platform::DeviceRoot(), failed);
  const fs::path file = fs::weakly_canonical(host, failed);
  if (failed) return std::nullopt;
  const fs::path relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return "/" + relative.generic_string();
}

// Escapes what a URL path cannot hold as it is.
std::string UrlPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '#' || c == '?') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

PageHost::PageHost() {
  m_cache.SetDirectory(platform::ToWide(std::string("\\") + kCopyFolder + "\\cache"));
  m_loader = std::make_unique<PageLoader>(*this, m_cookies, m_cache);
  m_loader->ApplySettings(SettingsStore::Instance());
  m_document.Clear();
}

PageHost::~PageHost() {
  // The loader's threads may still call back into this host until it is gone.
  m_loader.reset();
  if (!m_copiedFile.empty()) {
    std::error_code ignored;
    fs::remove(m_copiedFile, ignored);
  }
}

void PageHost::Wake() {
  std::lock_guard<std::mutex> hold(m_mutex);
  ++m_wakes;
  m_woken.notify_all();
}

// The presets stand: pages are shown, redirects followed, certificate
// problems refused, other content not shown.
void PageHost::Ask(LoaderQuery&) {}

std::optional<std::string> PageHost::LookupResource(std::int32_t id) {
  return m_document.GetResources().LookupUrl(static_cast<std::uint64_t>(id));
}

void PageHost::Lap(const char* stage) {
  const auto now = std::chrono::steady_clock::now();
  m_times.push_back({stage, std::chrono::duration<double>(now - m_lapStart).count()});
  m_lapStart = now;
}

std::optional<std::string> PageHost::UrlOf(const std::string& target, std::string* error) {
  if (IsUrl(target)) return target;
  std::error_code failed;
  if (!fs::is_regular_file(target, failed)) {
    *error = "no such file: " + target;
    return std::nullopt;
  }
  std::optional<std::string> device = DevicePathOf(target);
  if (!device) {
    // The loader reads files of the device only: the page goes under the root.
    const fs::path folder = fs::path(platform::DeviceRoot()) / kCopyFolder;
    const fs::path copy = folder / fs::path(target).filename();
    fs::create_directories(folder, failed);
    if (failed || !fs::copy_file(target, copy, fs::copy_options::overwrite_existing, failed)) {
      *error = "cannot copy " + target + " under the device root " + platform::DeviceRoot();
      return std::nullopt;
    }
    m_copiedFile = copy.string();
    device = "/" + std::string(kCopyFolder) + "/" + copy.filename().string();
  }
  return "file://" + UrlPath(*device);
}

template <typename Done>
bool PageHost::Pump(Done done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int seen;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      seen = m_wakes;
    }
    while (std::unique_ptr<LoaderEvent> event = m_loader->Events().Pop()) {
      auto* object = dynamic_cast<ObjectEvent*>(event.get());
      auto* text = dynamic_cast<TextEvent*>(event.get());
      switch (event->Code()) {
        case kEventParsedDocument:
          if (object) {
            if (std::unique_ptr<ParsedDocument> parsed = object->Take<ParsedDocument>()) {
              Lap("fetch and parse");
              Attach(std::move(parsed->tree), parsed->cssCaseInsensitive);
            }
          }
          break;
        case kEventLoadFailed:
        case kEventConnectionFailed:
          if (object) {
            if (StatusInfo* status = object->Get<StatusInfo>()) {
              m_failures.push_back(std::string(status->First()) + " (" + std::to_string(status->Code()) + ")");
            }
          }
          break;
        case kEventStyleSheetText:
          if (text) {
            TakeStyleSheet(text->Value(), std::string_view(reinterpret_cast<const char*>(text->Bytes()), text->Length()));
          }
          break;
        case kEventLoadingEnded:
        case kEventDocumentFailed:
          m_ended = true;
          break;
        default:
          break;
      }
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock<std::mutex> hold(m_mutex);
    m_woken.wait_until(hold, deadline, [&] { return m_wakes != seen; });
  }
}

void PageHost::Attach(std::unique_ptr<ParseTreeBuilder> tree, bool cssCaseInsensitive) {
  const Url& url = m_loader->Current().GetUrl();
  m_document.SetUrl(url.GetPart(UrlPart::Whole));
  const char* fragment = url.GetPart(UrlPart::Fragment);
  m_document.GetStyleSheetSet()->SetCssCaseInsensitive(cssCaseInsensitive);
  m_document.Load(std::move(tree));
  Lap("document");
  const std::string name = !m_card.empty() ? m_card : fragment != nullptr ? fragment : "";
  m_card = m_document.HasCard(name.c_str()) ? name : "";
  m_document.BuildNodeTree(m_card.c_str());
  Lap("node tree and styles");
  m_attached = true;
}

void PageHost::TakeStyleSheet(std::intptr_t id, std::string_view bytes) {
  ResourceMap& resources = m_document.GetResources();
  if (id <= 0 || !resources.IsLive(static_cast<std::uint64_t>(id))) return;
  const std::optional<std::string> key = resources.LookupUrl(static_cast<std::uint64_t>(id));
  if (key) AddStyleSheet(*key, bytes);
  if (m_pendingSheets > 0) --m_pendingSheets;
}

bool PageHost::AddStyleSheet(const std::string& key, std::string_view bytes) {
  const DocumentResource* entry = m_document.GetResources().Find(key);
  Url base;
  if (entry == nullptr || !base.Set(key, false)) return false;
  CssParser parser;
  parser.SetCssCaseInsensitive(m_document.GetStyleSheetSet()->IsCssCaseInsensitive());
  const WideString text = NarrowToWide(bytes, 0);
  WideTextStream stream(text);
  std::unique_ptr<StyleSheet> sheet =
      parser.ParseStyleSheet(kOriginAuthor, stream, base, entry->m_mediaMask, entry->m_order, nullptr);
  if (sheet == nullptr) return false;
  m_document.AddStyleSheet(std::move(sheet));
  m_sheetsAdded = true;
  return true;
}

bool PageHost::LoadStyleSheets() {
  std::vector<Fetcher::Resource> requests;
  std::vector<std::string> local;
  for (auto& [key, entry] : m_document.GetResources().GetEntries()) {
    if (entry.m_kind != kResourceStyleSheet || key.empty()) continue;
    entry.m_requested = 1;
    if (key.rfind("file:/", 0) == 0) local.push_back(key);
    else requests.push_back({key, static_cast<std::int32_t>(entry.GetSerial())});
  }
  for (const std::string& key : local) {
    Url url;
    std::string bytes;
    if (url.Set(key, false) && ReadWholeFile(platform::ToWide(url.GetPart(UrlPart::Path)), bytes, nullptr)) {
      AddStyleSheet(key, bytes);
    }
  }
  if (!requests.empty()) {
    m_pendingSheets = requests.size();
    m_ended = false;
    m_loader->FetchResources(requests);
    Pump([this] { return m_pendingSheets == 0 || m_ended; }, kSheetLimit);
  }
  return m_sheetsAdded;
}

bool PageHost::Load(const std::string& target, const std::string& card, std::string* error) {
  m_lapStart = std::chrono::steady_clock::now();
  const std::optional<std::string> url = UrlOf(target, error);
  if (!url) return false;
  m_card = card;
  if (!m_loader->OpenUrl(url->c_str(), false, 0, 0)) {
    *error = "not a URL the loader takes: " + *url;
    return false;
  }
  if (!Pump([this] { return m_attached || m_ended; }, kPageLimit)) {
    *error = "no page within " + std::to_string(kPageLimit.count()) + " s";
    return false;
  }
  if (!m_attached) {
    *error = m_failures.empty() ? "no document came of " + *url : m_failures.back();
    return false;
  }
  if (LoadStyleSheets()) {
    Lap("style sheets");
    m_document.BuildNodeTree(m_card.c_str());
    Lap("node tree and styles again");
  }
  return true;
}
