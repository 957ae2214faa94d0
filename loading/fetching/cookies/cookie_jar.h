// The program's HTTP cookies: filed from Set-Cookie values, sent as the
// Cookie line of each request and kept across runs in "Cookies.lst", which
// the other programs of the device (a tool beside the browser) keep too.
//
// The jar holds what browsers hold: a cookie of at most 4096 bytes of name
// and value, at most 180 cookies for one registrable domain and 3000 in
// all; past a limit the oldest cookies go. So the list stays far below what
// a load reads.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "loading/fetching/cookies/cookie.h"
#include "loading/fetching/files/store_list.h"
#include "platform/sys/wide_string.h"
#include "stack/sys/threads.h"

class CookieJar {
 public:
  using Clock = std::time_t (*)();
  static constexpr std::size_t kMaxCookieBytes = 4096;
  static constexpr std::size_t kMaxAttributeBytes = 1024;
  static constexpr std::size_t kMaxPerDomain = 180;
  static constexpr std::size_t kMaxCookies = 3000;
  // What Load reads of a list at most; a longer one loads what fits.
  static constexpr std::uint32_t kMaxListBytes = 0x1400000;
  // The keys of changes kept for the next save before the cancelled ones
  // among them are forgotten.
  static constexpr std::size_t kMaxChanges = 2 * kMaxCookies;

  static CookieJar& Instance();

  explicit CookieJar(Clock clock = nullptr);
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Files the cookies of one Set-Cookie value under the host and path of
  // the request that received it. A host given as an address, and a domain
  // attribute naming a public suffix the host itself is, file a cookie for
  // that host alone; a domain attribute naming another address or a public
  // suffix refuses the cookie. A "max-age" of no seconds or less, or an
  // "expires" date gone by, deletes the cookie.
  void SetCookie(const char* header, const char* host, const char* path);
  // "Cookie: " and the pairs, or "" when no cookie applies.
  std::string GetCookieHeader(const char* host, const char* path, bool secure);
  // Files in the list as it is now what the servers set, replaced or
  // cancelled since the load or the last save (after emptying it, when the
  // jar was cleared since), leaving the other cookies as other programs
  // left them; under the list's lock (StoreLock), read, merged and written
  // as one step. The list holds the persistent cookies (not secure ones: it
  // has no field for the flag) oldest first and is readable by its owner
  // only; it is replaced whole, unless it already holds what it would (no
  // file for an empty one). False when it could not be written: what
  // changed stays to be saved, and the error output says so unless
  // `unsaved` leaves that to a later save. A list that is there and cannot
  // be read is left as it is (said on the error output): false.
  bool Save(const WideString& path, StoreList::Unsaved unsaved = StoreList::Unsaved::kSaid);
  // Saves into the list Load was given what changed since (a response's
  // cookies, once they are all filed), as Save does, so that no change
  // saved later by this program undoes one that another program saved in
  // between. True when nothing was to be saved. A failure is not said: what
  // it leaves stays for the next Save, which says whether it was saved.
  bool SaveChanges();
  // Replaces the jar by the list, each line newer than the one before. A
  // line that does not fit the format (a last line without its line feed
  // was cut off) is skipped and makes the result false; the other lines are
  // kept. A missing list leaves the jar as it was. A list that is there and
  // cannot be read does too, and is never saved into (ListUnreadable): the
  // error output says which and why. First removes what interrupted saves
  // left beside the list.
  bool Load(const WideString& path);
  // Whether the list Load was given, or a save since, could not be read.
  bool ListUnreadable() const;
  // Removes every cookie; the next save empties the list first.
  void Clear();

  std::size_t Count() const;

 private:
  using Cookies = std::set<Cookie, CookieOrder>;

  std::time_t Now() const;
  // Under the mutex: files a new cookie in place of one with the same key
  // (unless `keepOld`) and sends the oldest away past the limits. An expired
  // cookie only cancels the one it replaces.
  void Insert(Cookie cookie, bool keepOld);
  void Erase(Cookies::const_iterator it);
  // Under the mutex: keeps the changes within kMaxChanges.
  void BoundChanges();
  // Under the mutex: files the list's lines, as Load describes.
  bool FileList(std::string_view list);
  // Under the mutex: the list's text of the cookies it keeps.
  std::string ListText() const;

  Clock clock_;
  mutable Mutex mutex_{};
  Cookies cookies_;
  // The cookies by age, oldest first, in all and per registrable domain.
  std::map<std::uint64_t, Cookies::const_iterator> byAge_;
  std::map<std::string, std::set<std::uint64_t>> groupAges_;
  std::uint64_t nextSequence_ = 1;
  // The keys whose cookie the servers set, replaced or cancelled since the
  // load or the last save, and whether the jar was cleared before them.
  Cookies changed_;
  bool cleared_ = false;
  // Taken before the mutex, by a save and by what reads or sets the list;
  // held while the list's lock is awaited and the list written.
  mutable Mutex saveMutex_{};
  StoreList list_{"the cookies of this run"};
};
