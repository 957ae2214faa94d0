#include "loading/fetching/visited/visited_store.h"

#include <charconv>
#include <string_view>

#include "loading/fetching/files/store_list.h"
#include "loading/fetching/url_key.h"
#include "platform/sys/clock.h"

namespace {

// What follows the last "/" of a key, the whole key when it has none.
std::string LastPiece(std::string_view key) { return std::string(key.substr(key.rfind('/') + 1)); }

// A value with a line break or TAB would split the record; the program never sets one.
std::string ListableValue(const char* value) {
  std::string text = value != nullptr ? value : "";
  return text.find_first_of("\t\r\n") == std::string::npos ? text : std::string();
}

}  // namespace

std::int32_t VisitedStore::TodayStamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  if (now.wYear < 1900 || now.wMonth < 1) return 0;
  return (now.wYear - 1900) * 10000 + (now.wMonth - 1) * 100 + now.wDay;
}

VisitedStore::VisitedStore(DayClock clock) : clock_(clock != nullptr ? clock : &TodayStamp) { MutexInit(&mutex_); }

VisitedStore::~VisitedStore() { MutexDestroy(&mutex_); }

void VisitedStore::Rotate(std::int32_t day) {
  for (int i = kGenerations - 1; i > 0; --i) generations_[i] = std::move(generations_[i - 1]);
  generations_[0].urls.clear();
  generations_[0].day = day;
  CollectLastPieces();
}

void VisitedStore::CollectLastPieces() {
  lastPieces_.clear();
  for (const VisitedGeneration& generation : generations_) {
    for (const auto& entry : generation.urls) lastPieces_.insert(LastPiece(entry.first));
  }
}

void VisitedStore::File(std::string key, std::string value) {
  lastPieces_.insert(LastPiece(key));
  generations_[0].urls[std::move(key)] = std::move(value);
}

void VisitedStore::FileOn(std::int32_t day, std::string key, std::string value) {
  if (day == 0 || day >= generations_[0].day) {
    if (day > generations_[0].day) Rotate(day);
    File(std::move(key), std::move(value));
    return;
  }
  int at = 1;
  while (at < kGenerations && generations_[at].day > day) ++at;
  if (at == kGenerations) return;
  if (generations_[at].day != day) {
    for (int i = kGenerations - 1; i > at; --i) generations_[i] = std::move(generations_[i - 1]);
    generations_[at] = VisitedGeneration{day, {}};
    CollectLastPieces();
  }
  lastPieces_.insert(LastPiece(key));
  generations_[at].urls[std::move(key)] = std::move(value);
}

int VisitedStore::Add(const char* url, const char* value) {
  if (url == nullptr) return 1;
  std::string key = NormalizedUrlKey(url);
  std::int32_t today = clock_();
  ScopedLock lock(&mutex_);
  if (today != 0 && today > generations_[0].day) Rotate(today);
  std::string listed = ListableValue(value);
  added_[{generations_[0].day, key}] = listed;
  File(std::move(key), std::move(listed));
  return 1;
}

bool VisitedStore::Contains(const char* url) const {
  if (url == nullptr) return false;
  std::string key = NormalizedUrlKey(url);
  ScopedLock lock(&mutex_);
  for (const VisitedGeneration& generation : generations_) {
    if (generation.urls.count(key) != 0) return true;
  }
  return false;
}

bool VisitedStore::MayHoldUrlEndingIn(std::string_view lastPiece) const {
  const std::string piece = EscapeUrl(lastPiece);
  ScopedLock lock(&mutex_);
  return lastPieces_.count(piece) != 0;
}

void VisitedStore::Clear() {
  ScopedLock lock(&mutex_);
  for (VisitedGeneration& generation : generations_) generation = VisitedGeneration();
  lastPieces_.clear();
  added_.clear();
  cleared_ = true;
}

bool VisitedStore::Load(const WideString& path) {
  std::string text;
  ScopedLock lock(&mutex_);
  if (!list_.Load(path, text, kMaxListBytes, false)) return false;
  Clear();
  added_.clear();
  cleared_ = false;
  return FileList(text);
}

bool VisitedStore::FileList(std::string_view rest) {
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    std::int32_t day = 0;
    auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), day);
    if (error != std::errc() || stop == line.data() + line.size() || *stop != '\t') return false;
    line.remove_prefix(static_cast<std::size_t>(stop - line.data()) + 1);
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    if (day > generations_[0].day) Rotate(day);
    File(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
  }
  return true;
}

std::string VisitedStore::ListText() const {
  std::string text;
  for (int i = kGenerations - 1; i >= 0; --i) {
    const std::string day = std::to_string(generations_[i].day);
    for (const auto& [url, value] : generations_[i].urls) text += day + '\t' + url + '\t' + value + '\n';
  }
  return text;
}

bool VisitedStore::Save(const WideString& path, StoreList::Unsaved unsaved) {
  ScopedLock lock(&mutex_);
  if (added_.empty() && !cleared_) return true;
  const auto merge = [this](const std::string& listed) {
    VisitedStore list(clock_);
    list.FileList(listed);
    // By day, oldest first: a later day rotates the days before it out.
    for (const auto& [filed, value] : added_) list.FileOn(filed.first, filed.second, value);
    return list.ListText();
  };
  const bool saved = list_.Save(path, cleared_, kMaxListBytes, merge, unsaved);
  if (!saved) return false;
  added_.clear();
  cleared_ = false;
  return true;
}
