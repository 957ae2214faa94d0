// A fetcher whose open operations record what reaches them, standing in for
// the page loader in tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "loading/fetching/fetcher/fetcher.h"
#include "loading/fetching/session/stack_session.h"
#include "loading/request/page_request.h"

// Records what a Fetcher reports through its virtual callbacks, so that a test can wait for it and
// inspect it. The callbacks append to lists under one mutex, and ResponseComplete also wakes
// WaitForResponses. Tests steer the answers through public fields, which should be set before the
// request they are meant for starts. The lists are not cleared between requests, so counts and
// positions run over the fetcher's whole life.
struct RecordedResponse {
  std::int32_t id;
  std::string url;
  std::int32_t code;
  std::string body;
  std::string headers;
  ContentType type;
  std::string mimeType;
  std::int32_t status;
  std::int32_t codePage;
  bool last;
  bool fromCache;
};

struct RecordedCertificate {
  std::int32_t id;
  std::int32_t error;
  std::int32_t depth;
};

class RecordingFetcher : public Fetcher {
 public:
  RecordingFetcher(LockedPageRequest& current, CookieJar& jar, DiskCache& cache) : Fetcher(current, jar, cache) {}
  // Stops here and not just in the base class: once this destructor ends, the lists and the mutex
  // are gone and virtual calls no longer reach the overrides below.
  ~RecordingFetcher() override { Stop(); }

  using Fetcher::Stop;

  // Waits until `count` responses arrived (at most 20 seconds).
  std::vector<RecordedResponse> WaitForResponses(std::size_t count) {
    // Returns a copy of all responses so far, which may be more than `count`, or fewer after a
    // timeout, so callers check the size before indexing.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return responses_.size() >= count; });
    return responses_;
  }
  std::vector<RecordedCertificate> Certificates() {
    std::lock_guard<std::mutex> lock(mutex_);
    return certificates_;
  }
  int Redirects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return redirects_;
  }

  // Requests that found the session idle while they were being started.
  int idleAtStart = 0;
  bool followRedirects = true;
  bool acceptCertificates = false;
  // Takes every response over for this listener once its head is complete.
  StackSessionListener* claimTo = nullptr;

 protected:
  void ResponseComplete(std::int32_t id, const char* url, std::int32_t code, const std::uint8_t* body,
                        std::uint32_t length, const char* headers, const ContentInfo& info, bool last,
                        bool fromCache, const EventBytes*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The values follow the field order of RecordedResponse. Null pointers become empty strings,
    // and the body is copied by length, so zero bytes in it survive.
    responses_.push_back({id, url != nullptr ? url : "", code,
                          body != nullptr ? std::string(reinterpret_cast<const char*>(body), length) : "",
                          headers != nullptr ? headers : "", info.type, info.mimeType != nullptr ? info.mimeType : "",
                          info.status, info.codePage, last, fromCache});
    changed_.notify_all();
  }
  bool Redirect(std::int32_t, PageRequest& request, const char*, const char*, bool) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the decision, so a redirect that is then turned down counts too. One whose
    // request has an empty address is not followed, whatever the flag says.
    ++redirects_;
    return followRedirects && request.GetUrl().GetPart(UrlPart::Whole)[0] != 0;
  }
  void RequestStarted(std::int32_t, const char*, const std::uint8_t*, std::uint32_t) override {
    // The session is asked before mutex_ is taken, so the lock is not held during a call into it.
    // No session counts as not idle.
    const bool idle = Session() != nullptr && Session()->IsIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle) ++idleAtStart;
  }
  bool ConnectionEvent(std::int32_t, const char*, std::int32_t, const char*) override { return true; }
  bool GatewayRedirect(const char*, std::uint16_t) override { return false; }
  bool CheckCertificate(std::int32_t id, const char*, const std::uint8_t*, std::uint32_t, std::int32_t error,
                        std::int32_t depth) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded whatever the answer, so accepted certificates appear in the list as well.
    certificates_.push_back({id, error, depth});
    return acceptCertificates;
  }
  void CheckContent(std::int32_t, const char*, std::uint32_t, std::uint32_t headerLength, const char*, hreq,
                    bool& claim, StackSessionListener*& requester) override {
    // Without a listener, or while the header length is still 0, claim and requester keep the
    // values the caller gave them.
    if (claimTo == nullptr || headerLength == 0) return;
    claim = true;
    requester = claimTo;
  }

 private:
  // Guards the two lists and the redirect count below.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedResponse> responses_;
  std::vector<RecordedCertificate> certificates_;
  int redirects_ = 0;
};
