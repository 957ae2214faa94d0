// The connection manager: the destinations of the connection script, each
// request playing its attempt's reports; reports due later are posted by a
// thread of their own and count as busy work until they are told.
#include "platform/services/connection_manager.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/services/connection_script.h"
#include "platform/sys/busy.h"
#include "platform/sys/kernel_object.h"
#include "platform/ui/windows.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// One established connection: where its reports go and those still to come.
class Connection : public KernelObject {
 public:
  Connection(HWND window, UINT message, LPARAM lParam, ConnectionAttempt reports)
      : window_(window), message_(message), lParam_(lParam), reports_(std::move(reports)) {}

  DWORD Status() const {
    std::lock_guard guard(lock_);
    return status_;
  }

  // Tells the reports that are due now (no delay); false when the window
  // could not be told. Answers whether a later report is waiting, with its delay.
  bool TellDue(bool& waiting, DWORD& delay) {
    std::lock_guard guard(lock_);
    bool told = true;
    while (!released_ && next_ < reports_.size() && (reports_[next_].delay == 0 || due_)) {
      due_ = false;
      status_ = reports_[next_++].status;
      if (window_ && !PostMessageW(window_, message_, status_, lParam_)) told = false;
    }
    waiting = next_ < reports_.size() && !released_;
    delay = waiting ? reports_[next_].delay : 0;
    return told;
  }

  // The next report's time has come (from the report thread).
  void MarkDue() {
    std::lock_guard guard(lock_);
    due_ = true;
  }

  void Release() {
    std::lock_guard guard(lock_);
    released_ = true;
  }

 private:
  mutable std::mutex lock_;
  HWND window_;
  UINT message_;
  LPARAM lParam_;
  ConnectionAttempt reports_;
  std::size_t next_ = 0;
  DWORD status_ = CONNMGR_STATUS_WAITINGCONNECTION;
  bool due_ = false;
  bool released_ = false;
};

// Posts the reports that are due later, in time order. Each waiting
// connection is one piece of busy work until its last report is told or
// it is released.
class ReportThread {
 public:
  void Schedule(std::shared_ptr<Connection> connection, DWORD delay) {
    BeginBusy();
    {
      std::lock_guard guard(lock_);
      waiting_.emplace(Clock::now() + std::chrono::milliseconds(delay), std::move(connection));
      if (!started_) {
        started_ = true;
        std::thread([this] { Run(); }).detach();
      }
    }
    wake_.notify_all();
  }

  // A released connection's reports are never told: its busy work ends now.
  void Cancel(const std::shared_ptr<Connection>& connection) {
    std::size_t cancelled = 0;
    {
      std::lock_guard guard(lock_);
      for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second == connection) {
          it = waiting_.erase(it);
          ++cancelled;
        } else {
          ++it;
        }
      }
    }
    for (; cancelled > 0; --cancelled) EndBusy();
  }

 private:
  void Run() {
    std::unique_lock guard(lock_);
    for (;;) {
      if (waiting_.empty()) {
        wake_.wait(guard);
        continue;
      }
      auto first = waiting_.begin();
      if (Clock::now() < first->first) {
        wake_.wait_until(guard, first->first);
        continue;
      }
      std::shared_ptr<Connection> connection = std::move(first->second);
      waiting_.erase(first);
      guard.unlock();
      connection->MarkDue();
      bool waiting = false;
      DWORD delay = 0;
      connection->TellDue(waiting, delay);
      if (waiting) Schedule(connection, delay);
      EndBusy();  // after the report was posted, and after the next was scheduled
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::shared_ptr<Connection>> waiting_;
  bool started_ = false;
};

ReportThread& Reports() {
  static auto* thread = new ReportThread;
  return *thread;
}

// The destinations and how many requests each has had.
struct Destinations {
  std::mutex lock;
  bool loaded = false;
  std::vector<ScriptedDestination> list;
  std::vector<std::size_t> requests;
};

Destinations& Known() {
  static auto* known = new Destinations;
  return *known;
}

void Replace(Destinations& known, std::vector<ScriptedDestination> list) {
  known.list = std::move(list);
  known.requests.assign(known.list.size(), 0);
  known.loaded = true;
}

// Under the lock: the destinations, read from the environment on first use.
std::vector<ScriptedDestination>& Loaded(Destinations& known) {
  if (known.loaded) return known.list;
  std::vector<ScriptedDestination> list;
  if (const char* text = std::getenv("MARLIX_CONNECTIONS")) {
    std::string error;
    if (!ParseConnectionScript(text, list, &error))
      std::fprintf(stderr, "MARLIX_CONNECTIONS: %s; no connection destination is known\n", error.c_str());
  } else {
    list.push_back(ScriptedDestination{u"The Internet", IID_DestNetInternet, {}});
  }
  Replace(known, std::move(list));
  return known.list;
}

}  // namespace

bool SetConnectionScript(std::string_view text, std::string* error) {
  std::vector<ScriptedDestination> list;
  if (!ParseConnectionScript(text, list, error)) return false;
  Destinations& known = Known();
  std::lock_guard guard(known.lock);
  Replace(known, std::move(list));
  return true;
}

void ResetConnectionScript() {
  Destinations& known = Known();
  std::lock_guard guard(known.lock);
  known.loaded = false;
}

}  // namespace platform

using namespace platform;

HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* destination) {
  if (!destination) return E_INVALIDARG;
  Destinations& known = Known();
  std::lock_guard guard(known.lock);
  const auto& list = Loaded(known);
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return E_FAIL;
  *destination = CONNMGR_DESTINATION_INFO{};
  destination->guid = list[std::size_t(index)].guid;
  const std::u16string& text = list[std::size_t(index)].description;
  for (std::size_t i = 0; i < text.size() && i < CONNMGR_MAX_DESC - 1; ++i) destination->szDescription[i] = text[i];
  return S_OK;
}

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection) {
  if (!info || !connection || info->cbSize < kConnectionInfoMinSize) return E_INVALIDARG;
  *connection = nullptr;
  const GUID wanted = (info->dwParams & CONNMGR_PARAM_GUIDDESTNET) ? info->guidDestNet : IID_DestNetInternet;
  ConnectionAttempt reports{ConnectionReport{}};  // connected at once
  {
    Destinations& known = Known();
    std::lock_guard guard(known.lock);
    const auto& list = Loaded(known);
    std::size_t i = 0;
    while (i < list.size() && !(list[i].guid == wanted)) ++i;
    if (i == list.size()) return E_INVALIDARG;
    const auto& attempts = list[i].attempts;
    if (!attempts.empty()) reports = attempts[std::min(known.requests[i], attempts.size() - 1)];
    ++known.requests[i];
  }
  auto object = std::make_shared<Connection>(info->hWnd, info->uMsg, info->lParam, std::move(reports));
  HANDLE handle = RegisterHandle(object);
  if (!handle) return E_OUTOFMEMORY;
  // Posted, never sent: the caller learns the status in its own message loop.
  bool waiting = false;
  DWORD delay = 0;
  if (!object->TellDue(waiting, delay)) {
    object->Release();
    ReleaseHandle(handle);
    return E_FAIL;
  }
  if (waiting) Reports().Schedule(object, delay);
  *connection = handle;
  return S_OK;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status) {
  auto object = LookupHandleAs<Connection>(connection);
  if (!object || !status) return E_INVALIDARG;
  *status = object->Status();
  return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG) {
  auto object = LookupHandleAs<Connection>(connection);
  if (!object) return E_INVALIDARG;
  object->Release();
  Reports().Cancel(object);
  ReleaseHandle(connection);
  return S_OK;
}
