// The browser's one user of the wps_ functions: a connection configuration,
// the stack handles and sessions opened for it, and a queue of requests that
// the fetcher's loader thread pumps. Results come back on the stack's threads
// as calls on a StackSessionListener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loading/fetching/session/stack_session_listener.h"
#include "loading/request/typed_passwords.h"
#include "stack/sys/threads.h"
#include "stack/wps.h"

class PageRequest;

enum StackSessionMode : std::int32_t {
  kSessionWspConnectionless = 0,
  kSessionWspConnectionOriented = 1,
  kSessionWspSecureConnectionless = 2,
  kSessionWspSecureConnectionOriented = 3,
  kSessionHttp = 4,
};

struct SessionRequest {
  hreq request = nullptr;
  bool secure = false;
  std::string url;  // escaped; empty for a free record
  std::string headers;
  std::string contentType;
  std::vector<std::uint8_t> body;
  bool post = false;
  bool holdsPassword = false;  // the stack log masks its address's path and query and its body
  std::int32_t tag = 0;
  StackSessionListener* requester = nullptr;
};

// The HTTP status of a WSP status byte (0x20 -> 200, 0x44 -> 404, 0x60 -> 500).
std::int32_t WspStatusToHttp(std::uint32_t status);
// "Proxy-Authorization: Basic " and the Base64 of "user:password"; "" without a user name.
std::string BuildProxyAuthorization(const std::string& user, const std::string& password);

class StackSession {
 public:
  static constexpr std::int32_t kDefaultMaxRequests = 4;
  static constexpr std::size_t kMaxLocalAddress = 15;
  // The connection event code for a connection that was refused or failed.
  static constexpr std::int32_t kConnectionFailed = 3;

  explicit StackSession(StackSessionListener* listener);
  ~StackSession();
  StackSession(const StackSession&) = delete;
  StackSession& operator=(const StackSession&) = delete;

  // 0 when nothing changed, 1 when reconfigured (sessions dropped; handles
  // reopened when the mode changed).
  int Configure(std::int32_t mode, const char* host, std::uint16_t port, const char* user, const char* password);
  // 0 for an address of more than 15 characters (the stored one is cleared).
  int SetLocalAddress(const char* address);
  // 1 queued, 0 not (empty URL or a body that cannot be stored). The request
  // goes marked as holding a password (kWpsRequestHoldsPassword) when it says
  // so or when its address or body carries one of the `typed` texts; the
  // `typed` texts are hidden from the stack log in every line, of a request
  // or an answer (wps_hide_in_log).
  int Enqueue(StackSessionListener* requester, std::int32_t tag, PageRequest& request, const TypedPasswords& typed);
  // -1 cannot connect, 0 nothing started, else the number started. The
  // caller's mutex is released around every listener call.
  int Pump(Mutex* callerMutex);
  // One request, or every queued and started one for none (which also ends
  // an attempt to set up a gateway's session); whether a live one was aborted.
  bool Abort(hreq request);
  // The started requests of one URL (as given to Enqueue); whether any was live.
  bool AbortUrl(const char* url);
  int CountInFlight() const;
  // Nothing waits to be started and nothing is in flight.
  bool IsIdle() const;
  bool SetMaxRequests(std::int32_t count);
  bool SetWspEncodingVersion(std::uint32_t value);
  std::int32_t GetWspEncodingVersion() const;
  bool SetWtpTimers(std::uint32_t a, std::uint32_t b, std::uint32_t c);

  std::int32_t Mode() const { return mode_; }
  // "host:port" of the WAP gateway; "" over HTTP.
  std::string GatewayAddress() const;
  std::int32_t ConnectState() const { return connectState_; }
  const std::string& SessionHeader() const { return sessionHeader_; }
  const std::string& LocalAddress() const { return localAddress_; }
  bool HasMainHandle() const { return mainHandle_ != nullptr; }
  bool HasSecureHandle() const { return secureHandle_ != nullptr; }

  // Dispatches a stack callback to the session registered under `client`.
  static void StackCallback(int id, void* object, std::uint32_t client, void* record);

 private:
  struct Found {
    bool found = false;
    bool detached = false;
    std::int32_t tag = 0;
    std::string url;
    StackSessionListener* requester = nullptr;
    bool last = false;
  };

  enum class StartResult { kStarted, kFailed, kNone };

  void ClosePairs(bool closeHandles);
  void OpenHandle(hwps& handle, int stackMode);
  int Connect(std::int32_t tag, const char* url, Mutex* callerMutex);
  // Whether a secure request must first have the HTTPS handle and session made.
  bool SecureSessionDue() const;
  // Makes them for the secure request `tag`; false when connecting failed
  // (told as Connect tells it, the waiting requests ended).
  bool ConnectSecure(std::int32_t tag, const char* url, Mutex* callerMutex);
  // Tells the listener that connecting failed with the wps_ `code` and ends
  // the requests waiting for the connection with it. Both count as one piece
  // of busy work (platform/sys/busy.h): the program is not idle between the
  // news of the failure and the failures of the requests it ended, which
  // bring their error pages.
  void ConnectFailed(std::int32_t tag, const char* url, unsigned code, Mutex* callerMutex);
  // Ends every queued request not yet started with `code`, so that no
  // requester waits for a connection that will not come.
  void FailWaiting(unsigned code, Mutex* callerMutex);
  StartResult StartOne(Mutex* callerMutex);
  bool LastFlagLocked() const;
  Found FindRecord(hreq request, bool release);
  // Under the request lock: forgets the live handles that `matches` picks, in
  // the detached list and among the used records, and answers them for wps_abort.
  template <typename Match>
  std::vector<hreq> TakeLiveLocked(Match matches);
  void StartNextAfterResult();
  // Hands the stack log the texts to hide when they are not those it has.
  void HideInLog(const TypedPasswords& typed);
  // Drops a gateway's session that is still being set up.
  void EndConnecting();

  void OnSessionEvent(const WpsSessionEvent& event);
  void OnRequestResult(hreq request, const WpsResultData& data);
  void OnHttpProgress(hreq request, const WpsHttpEvent& event);
  void OnCertCheck(hreq request, WpsCertCheck& check);

  std::string localAddress_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::string user_;
  std::string password_;
  std::string sessionHeader_;
  StackSessionListener* listener_;
  std::int32_t mode_ = kSessionWspConnectionless;
  volatile std::int32_t connectState_ = 0;
  // Configure has run since the handles were last closed for good.
  bool configured_ = false;
  hwps mainHandle_ = nullptr;
  hses mainSession_ = nullptr;
  hwps secureHandle_ = nullptr;
  hses secureSession_ = nullptr;
  // The HTTPS handle that has not yet been given the system's trusted
  // certificates; they are loaded before its first request starts.
  hwps rootsDue_ = nullptr;
  std::int32_t maxRequests_ = kDefaultMaxRequests;
  mutable Mutex requestLock_{};
  // Held while a handle is made on the loader thread or the handles closed.
  Mutex handleLock_{};
  std::vector<SessionRequest> requests_;
  std::vector<SessionRequest> detached_;
  std::size_t nextToStart_ = 0;
  std::size_t nextFree_ = 0;
  // Requests taken from the queue whose handles are not yet in their records:
  // work in flight, though neither queued nor holding a handle.
  int starting_ = 0;
  // Counts aborts of every request, so a start in progress can tell it was overtaken.
  std::uint32_t abortGeneration_ = 0;
  std::uint32_t client_ = 0;
  // The texts the stack log hides for this session; under the request lock.
  TypedPasswords hidden_;
};
