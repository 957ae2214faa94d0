// The smallest host a page loader needs to load one page into a document:
// it answers the loader's questions with their presets (no certificate
// problem is accepted), pumps the loader's events on the calling thread,
// takes the parsed tree into a document, reads or fetches the page's style
// sheets, and times each stage. Files and the cache live under the device
// root ($MARLIX_ROOT); URLs go through the engine's fetcher and stack.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fetching/cache/disk_cache.h"
#include "engine/fetching/cookies/cookie_jar.h"
#include "engine/page_loader/page_loader.h"
#include "engine/page_loader/page_loader_listener.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"

struct StageTime {
  std::string stage;
  double seconds;
};

class PageHost : public PageLoaderListener, public DocumentOwner {
 public:
  PageHost();
  ~PageHost() override;

  // Loads the page and builds the node tree of `card` (empty: the card the
  // URL names, else the first). False with *error when no document came.
  bool Load(const std::string& target, const std::string& card, std::string* error);

  Document& GetDocument() { return m_document; }
  const std::vector<StageTime>& Times() const { return m_times; }
  // Texts of the loader's failure events (an error page may still be shown).
  const std::vector<std::string>& Failures() const { return m_failures; }

  // PageLoaderListener
  void Wake() override;
  void Ask(LoaderQuery& query) override;
  bool ConfirmResubmit() override { return false; }
  std::optional<std::string> LookupResource(std::int32_t id) override;

  // DocumentOwner
  void Submit(const char*, const char*, const char*, std::size_t, bool) override {}
  void ActivateElement(Node*, int) override {}
  bool IsVisited(const char*) override { return false; }

 private:
  // The URL of a target: URLs as they are, a host file as a file: URL of
  // the device, copied under the device root when it lies elsewhere.
  std::optional<std::string> UrlOf(const std::string& target, std::string* error);
  // Pops events until `done` holds or the time is up; false on time-out.
  template <typename Done>
  bool Pump(Done done, std::chrono::seconds limit);
  void Attach(std::unique_ptr<ParseTreeBuilder> tree, bool cssCaseInsensitive);
  // Reads the file: sheets and fetches the others; true when any was added.
  bool LoadStyleSheets();
  void TakeStyleSheet(std::intptr_t id, std::string_view bytes);
  bool AddStyleSheet(const std::string& key, std::string_view bytes);
  void Lap(const char* stage);

  std::mutex m_mutex;
  std::condition_variable m_woken;
  int m_wakes = 0;
  CookieJar m_cookies;
  DiskCache m_cache;
  std::unique_ptr<PageLoader> m_loader;
  Document m_document{this};
  std::string m_card;  // the card asked for, then the one shown ("" for the first)
  bool m_attached = false;
  std::size_t m_pendingSheets = 0;
  bool m_sheetsAdded = false;
  bool m_ended = false;
  std::vector<std::string> m_failures;
  std::string m_copiedFile;  // a host file copied under the device root, removed afterwards
  std::vector<StageTime> m_times;
  std::chrono::steady_clock::time_point m_lapStart;
};
