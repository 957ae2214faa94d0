// The program's HTTP cookies: filed from Set-Cookie values, sent as the
// Cookie line of each request and kept across runs in "Cookies.lst".
#pragma once

#include <cstdint>
#include <ctime>
#include <set>
#include <string>

#include "engine/fetching/cookies/cookie.h"
#include "platform/sys/wide_string.h"
#include "stack/sys/threads.h"

class CookieJar {
 public:
  using Clock = std::time_t (*)();

  static CookieJar& Instance();

  explicit CookieJar(Clock clock = nullptr);
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Files the cookies of one Set-Cookie value under the host and path of
  // the request that received it.
  void SetCookie(const char* header, const char* host, const char* path);
  // "Cookie: " and the pairs, or "" when no cookie applies.
  std::string GetCookieHeader(const char* host, const char* path, bool secure);
  // Writes the persistent cookies (not secure ones: the list has no field
  // for the flag) to a file readable by its owner only, replacing it whole.
  bool Save(const WideString& path);
  // Replaces the jar by the list. A line that does not fit the format is
  // skipped and makes the result false; the other lines are kept. A list
  // that cannot be read leaves the jar as it was.
  bool Load(const WideString& path);
  void Clear();

 private:
  std::time_t Now() const;
  // Under the mutex: replaces a cookie with the same key.
  void Insert(Cookie cookie);

  Clock clock_;
  mutable Mutex mutex_{};
  std::set<Cookie, CookieOrder> cookies_;
};
