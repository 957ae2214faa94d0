// The URLs the user has loaded, kept for the last five days on which the
// browser was used, so that links to them can be shown as visited.
// Safe to use from the thread that completes a response and the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/sys/wide_string.h"
#include "stack/sys/threads.h"

struct VisitedGeneration {
  std::int32_t day = 0;  // 0 while the generation is empty
  std::map<std::string, std::string> urls;
};

class VisitedStore {
 public:
  static constexpr int kGenerations = 5;
  // Today's day stamp: (year - 1900) * 10000 + (month - 1) * 100 + day; 0 when unknown.
  using DayClock = std::int32_t (*)();

  explicit VisitedStore(DayClock clock = nullptr);
  ~VisitedStore();
  VisitedStore(const VisitedStore&) = delete;
  VisitedStore& operator=(const VisitedStore&) = delete;

  // URLs are filed and looked up in their normalised form (url_key.h).
  int Add(const char* url, const char* value);
  bool Contains(const char* url) const;
  // False when no URL held, normalised, ends in "/" and `lastPiece` or is
  // `lastPiece`: a link whose address shows what follows its last "/"
  // (Url::ResolvedLastPiece) is then not visited, unresolved.
  bool MayHoldUrlEndingIn(std::string_view lastPiece) const;
  // Forgets every URL of every day, so the next Save writes an empty list.
  void Clear();
  // True when the file was read to its end; a malformed line ends the
  // reading and keeps what came before it. First removes what interrupted
  // saves left beside the file.
  bool Load(const WideString& path);
  // Replaces the file whole, unless it already holds the store (no file
  // for an empty one); false when it could not be written.
  bool Save(const WideString& path) const;

  static std::int32_t TodayStamp();

 private:
  // Under the mutex: the newest generation becomes the second, the oldest is dropped.
  void Rotate(std::int32_t day);
  // Under the mutex: files `key` in the newest generation.
  void File(std::string key, std::string value);

  DayClock clock_;
  mutable Mutex mutex_{};
  std::array<VisitedGeneration, kGenerations> generations_;
  // What follows the last "/" of each key of every generation (the whole
  // key when it has none). A page with thousands of links asks for each.
  std::unordered_set<std::string> lastPieces_;
};
