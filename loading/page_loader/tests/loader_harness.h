// A page loader with a listener that answers its questions from a table and
// records them, and a collector of the events the loader posts.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "loading/events/loader_event.h"
#include "loading/page_loader/document_parsing.h"
#include "loading/page_loader/loader_query.h"
#include "loading/page_loader/page_loader.h"
#include "loading/page_loader/page_loader_listener.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"

// Lets a test drive a page loader without a user interface. The loader's questions land in the
// listener, which records them and answers from a table filled beforehand, while the loader's
// events are popped into a log that owns them. The two meet in the wait loop at the end, where the
// listener's wake count tells whether the loader has signalled since the queue was last emptied.
// One mutex guards the listener's tables, counter and record, so a test may read them while a load
// is running.
struct AskedQuery {
  std::int32_t code;
  std::string text;  // URL, target or MIME type by code
  std::int32_t error = 0;
  std::uint8_t hostMismatch = 0;
  std::uint8_t datesInvalid = 0;
};

class FakeListener : public PageLoaderListener {
 public:
  // The count changes under the mutex that WaitForWake holds while testing it, so a wake cannot
  // slip in between that test and the sleep.
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakes_;
    changed_.notify_all();
  }
  void Ask(LoaderQuery& query) override {
    std::lock_guard<std::mutex> lock(mutex_);
    AskedQuery asked{query.code, ""};
    if (auto* download = dynamic_cast<DownloadQuery*>(&query)) asked.text = download->mimeType;
    if (auto* redirect = dynamic_cast<RedirectQuery*>(&query)) asked.text = redirect->target;
    if (auto* connect = dynamic_cast<ConnectQuery*>(&query)) asked.text = connect->url;
    if (auto* content = dynamic_cast<ContentCheckQuery*>(&query)) asked.text = content->url;
    if (auto* certificate = dynamic_cast<CertificateQuery*>(&query)) {
      asked.error = certificate->error;
      asked.hostMismatch = certificate->hostMismatch;
      asked.datesInvalid = certificate->datesInvalid;
    }
    asked_.push_back(asked);
    // A code without an entry leaves query.answer as the loader set it, so only answers that
    // differ from that need SetAnswer.
    auto answer = answers_.find(query.code);
    if (answer != answers_.end()) query.answer = answer->second;
  }
  bool ConfirmResubmit() override { return confirm_; }
  std::optional<std::string> LookupResource(std::int32_t id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = resources_.find(id);
    if (found == resources_.end()) return std::nullopt;
    return found->second;
  }

  void SetAnswer(std::int32_t code, std::uint8_t answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[code] = answer;
  }
  void Register(std::int32_t id, const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    resources_[id] = url;
  }
  std::vector<AskedQuery> Asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  // Takes no lock itself, because Asked() does and std::mutex must not be locked twice by one
  // thread.
  std::vector<std::int32_t> AskedCodes() {
    std::vector<std::int32_t> codes;
    for (const AskedQuery& query : Asked()) codes.push_back(query.code);
    return codes;
  }
  int Wakes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wakes_;
  }
  // Waits for a wake after `seen` wakes, at most until `deadline`.
  void WaitForWake(int seen, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    // If a wake came after `seen` was read, the predicate already holds and the call returns
    // without sleeping.
    changed_.wait_until(lock, deadline, [&] { return wakes_ > seen; });
  }

  // Not covered by mutex_, so a test sets it between loads.
  bool confirm_ = true;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int wakes_ = 0;
  std::map<std::int32_t, std::uint8_t> answers_;
  std::map<std::int32_t, std::string> resources_;
  std::vector<AskedQuery> asked_;
};

// The events popped so far, in order.
struct EventLog {
  // Pointers from First and Object point into these events and last only as long as the log.
  std::vector<std::unique_ptr<LoaderEvent>> events;

  std::vector<std::int32_t> Codes() const {
    std::vector<std::int32_t> codes;
    for (const auto& event : events) codes.push_back(event->Code());
    return codes;
  }
  const LoaderEvent* First(std::int32_t code) const {
    for (const auto& event : events) {
      if (event->Code() == code) return event.get();
    }
    return nullptr;
  }
  template <typename T>
  T* Object(std::int32_t code) const {
    // Only the first event with the code is looked at; a missing one and one of another type both
    // give null.
    auto* event = dynamic_cast<const ObjectEvent*>(First(code));
    return event != nullptr ? event->Get<T>() : nullptr;
  }
  std::string Bytes(std::int32_t code) const {
    const LoaderEvent* event = First(code);
    if (auto* data = dynamic_cast<const DataEvent*>(event)) {
      return std::string(reinterpret_cast<const char*>(data->Bytes()), data->Length());
    }
    if (auto* text = dynamic_cast<const TextEvent*>(event)) {
      return std::string(reinterpret_cast<const char*>(text->Bytes()), text->Length());
    }
    return "";
  }
  int Count(std::int32_t code) const {
    int count = 0;
    for (const auto& event : events) count += event->Code() == code ? 1 : 0;
    return count;
  }
};

// Pops the loader's events into `log` until one with code `until` arrived
// (true) or five seconds passed (false).
inline bool CollectUntil(PageLoader& loader, FakeListener& listener, EventLog& log, std::int32_t until,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Read before the queue is emptied: a wake that comes after the last Pop then exceeds `seen`
    // and ends the wait at once.
    const int seen = listener.Wakes();
    while (auto event = loader.Events().Pop()) {
      const bool done = event->Code() == until;
      log.events.push_back(std::move(event));
      // Events behind this one stay queued and come first in the next call.
      if (done) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The cap of 50 ms has the queue looked at again even if no wake comes.
    listener.WaitForWake(seen, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
  }
}
