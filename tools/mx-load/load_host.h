// Drives one load through the engine's page loader and fetcher as the
// browser does, with the data directory of the settings ("cache/path",
// under the device root $MARLIX_ROOT): the disk cache there, and the cookie
// list "Cookies.lst" in it, read before the load, with what the load changed
// saved into them (the cookies of each response as they come), so that one
// run's cookies and cached pages serve the next, beside what the browser and
// other runs keep there. Redirects are followed
// and certificate problems refused, as the presets say; a 401 is answered
// once with the credentials given.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/page_loader.h"
#include "loading/page_loader/page_loader_listener.h"
#include "tools/mx-load/load_options.h"

struct LoadResult {
  struct Request {
    std::string method;  // POST when the request carried a body
    std::string url;
  };
  std::vector<Request> requests;  // every request the load started, in order
  std::int32_t status = 0;        // HTTP status, or the loader's failure code (negative)
  std::string failure;            // the failure's message, "" for a page that arrived
  bool fromCache = false;
  std::string body;                          // of the last response (an HTTP error page's own body too)
  std::vector<std::string> cookiesReceived;  // Set-Cookie values of the final response, as filed
  bool timedOut = false;
};

class LoadHost : public PageLoaderListener {
 public:
  LoadHost();
  // Finishes, unless that was done.
  ~LoadHost() override;

  LoadResult Run(const LoadOptions& options);
  // Ends the load and writes the cache index and the cookie list back.
  // False when the cookies could not be kept, or the cookie list or the
  // cache index is there and could not be read (each said on the error
  // output).
  bool Finish();
  // The Cookie line the jar now sends to `url` ("" for none).
  std::string CookiesFor(const std::string& url);
  // Where the cache and the cookie list are kept (a device path).
  const WideString& DataDirectory() const { return m_directory; }

  // PageLoaderListener
  void Wake() override;
  void Ask(LoaderQuery&) override {}
  bool ConfirmResubmit() override { return true; }
  std::optional<std::string> LookupResource(std::int32_t) override { return std::nullopt; }

 private:
  // Pops the loader's events into `result` until the load ended or the time
  // is up; without `wait` only those already posted.
  void Pump(const LoadOptions& options, LoadResult& result, bool wait);

  std::mutex m_mutex;
  std::condition_variable m_woken;
  int m_wakes = 0;
  WideString m_directory;
  WideString m_cookieList;
  CookieJar m_cookies;
  DiskCache m_cache;
  std::unique_ptr<PageLoader> m_loader;
};
