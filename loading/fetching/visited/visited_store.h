// The URLs the user has loaded, kept for the last five days on which the
// browser was used, so that links to them can be shown as visited; the
// list "History.lst" is shared with the other browsers of the device.
// Safe to use from the thread that completes a response and the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "loading/fetching/files/store_list.h"
#include "platform/sys/wide_string.h"
#include "stack/sys/threads.h"

struct VisitedGeneration {
  std::int32_t day = 0;  // 0 while the generation is empty
  std::map<std::string, std::string> urls;
};

class VisitedStore {
 public:
  static constexpr int kGenerations = 5;
  // What Load reads of a list at most; a save merges into what fits of a longer one.
  static constexpr std::uint32_t kMaxListBytes = 0x1400000;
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
  // Forgets every URL of every day; the next Save empties the list first.
  void Clear();
  // True when the file was read to its end; a malformed line ends the
  // reading and keeps what came before it. A missing file leaves the store
  // as it was; so does one that is there and cannot be read, which is then
  // never saved into (the error output says which and why). First removes
  // what interrupted saves left beside the file.
  bool Load(const WideString& path);
  // Files in the list as it is now the URLs added since the load or the
  // last save (after emptying it, when the store was cleared since), each
  // on its day, leaving what other programs filed there; a day older than
  // the five newest drops out, as it does here. Under the list's lock
  // (StoreLock), read, merged and written as one step. The file is
  // replaced whole, unless it already holds what it would (no file for an
  // empty one); false when it could not be written: what was added stays
  // to be saved, and says so on the error output unless `unsaved` leaves
  // that to a later save. A file that is there and cannot be read is left
  // as it is (said on the error output): false.
  bool Save(const WideString& path, StoreList::Unsaved unsaved = StoreList::Unsaved::kSaid);

  static std::int32_t TodayStamp();

 private:
  // Under the mutex: the newest generation becomes the second, the oldest is dropped.
  void Rotate(std::int32_t day);
  // Under the mutex: files `key` in the newest generation.
  void File(std::string key, std::string value);
  // Under the mutex: files `key` on its day: in the newest generation from
  // its day on (a later day rotates), else in its own day's generation,
  // made among the others in the order of the days; a day older than five
  // days of use is dropped.
  void FileOn(std::int32_t day, std::string key, std::string value);
  void CollectLastPieces();
  // Under the mutex: the records of a list, as Load reads them.
  bool FileList(std::string_view text);
  std::string ListText() const;

  DayClock clock_;
  mutable Mutex mutex_{};
  std::array<VisitedGeneration, kGenerations> generations_;
  // What follows the last "/" of each key of every generation (the whole
  // key when it has none). A page with thousands of links asks for each.
  std::unordered_set<std::string> lastPieces_;
  // What was filed since the load or the last save, by day and key, and
  // whether the store was cleared before it.
  std::map<std::pair<std::int32_t, std::string>, std::string> added_;
  bool cleared_ = false;
  StoreList list_{"the history of this run"};
};
