// The push router: the device service through which WAP push messages reach
// the applications registered for their content type. An application
// registers its content types under its application id, opens the router for
// one of them and waits on the event it gets; every message queued for that
// application (any of its registered types) is then read with GetMessage and
// given back with FreeMessage.
//
// LocalPushRouter is the stand-in for this machine: it lives in the process
// that owns it, and a bearer (the stack's connectionless push mode, set up by
// the owner; the stack stands above this floor) hands it each received push
// through Deliver. Applications are not launched: a message waits in its
// application's queue until the application opens the router.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"

// One pushed message as GetMessage fills it; the router owns the header text
// and the body until FreeMessage.
struct PushMessage {
  DWORD cbSize;          // set by the caller to sizeof(PushMessage)
  LPWSTR szHeaders;      // "Name: value" lines separated by CR LF, NUL-terminated
  BYTE* pbBody;
  DWORD cbBody;
  DWORD dwSecurityRole;  // always 0: no push is authenticated here
  DWORD dwReserved1;
  DWORD dwReserved2;
};

// GetMessage's answer when nothing is waiting (not a failure).
constexpr HRESULT kPushRouterNoMessage = 0x00530002;
// Failures are negative.
constexpr HRESULT kPushRouterFailed = HRESULT(0x80004005);
constexpr HRESULT kPushRouterBadArgument = HRESULT(0x80070057);
constexpr HRESULT kPushRouterNotRegistered = HRESULT(0x80070490);
constexpr HRESULT kPushRouterBusy = HRESULT(0x800700AA);

// The six operations an application uses. `parameter` is the application's
// own value, passed unchanged.
class PushRouter {
 public:
  virtual ~PushRouter();
  virtual HRESULT Register(LPCWSTR contentType, DWORD parameter, LPCWSTR applicationId, LPCWSTR programPath,
                           LPCWSTR launchParameters) = 0;
  virtual HRESULT Unregister(LPCWSTR contentType, DWORD parameter, LPCWSTR applicationId) = 0;
  // Opens the router for the application registered for `contentType`;
  // *event is set while a message waits for it and stays valid until Close.
  virtual HRESULT Open(LPCWSTR contentType, DWORD parameter, HANDLE* event) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetMessage(PushMessage* message) = 0;
  virtual HRESULT FreeMessage(PushMessage* message) = 0;
};

class LocalPushRouter : public PushRouter {
 public:
  // Bounds on what a bearer can make the router hold.
  static constexpr std::size_t kMaxRegistrations = 64;
  static constexpr std::size_t kMaxQueued = 32;        // messages waiting, all applications
  static constexpr std::size_t kMaxBody = 65536;       // bytes
  static constexpr std::size_t kMaxHeaders = 8192;     // characters

  LocalPushRouter() = default;
  ~LocalPushRouter() override;
  LocalPushRouter(const LocalPushRouter&) = delete;
  LocalPushRouter& operator=(const LocalPushRouter&) = delete;

  HRESULT Register(LPCWSTR contentType, DWORD parameter, LPCWSTR applicationId, LPCWSTR programPath,
                   LPCWSTR launchParameters) override;
  HRESULT Unregister(LPCWSTR contentType, DWORD parameter, LPCWSTR applicationId) override;
  HRESULT Open(LPCWSTR contentType, DWORD parameter, HANDLE* event) override;
  HRESULT Close() override;
  HRESULT GetMessage(PushMessage* message) override;
  HRESULT FreeMessage(PushMessage* message) override;

  // Called by the bearer on its own thread. Queues the message for the
  // application registered for `contentType` (compared without case, up to
  // its parameters); false when none is, or the message or the queue passes
  // its bound (the message is dropped), with why in `refused` when given.
  bool Deliver(const std::u16string& contentType, const std::u16string& headers, const BYTE* body,
               std::size_t length, std::string* refused = nullptr);

  // What the application registered for `contentType` gave as its program
  // and launch parameters; false when none is registered.
  bool FindRegistration(const std::u16string& contentType, std::u16string* applicationId,
                        std::u16string* programPath, std::u16string* launchParameters) const;

 private:
  struct Registration {
    std::u16string contentType;
    std::u16string applicationId;
    std::u16string programPath;
    std::u16string launchParameters;
  };
  struct Queued {
    std::u16string applicationId;
    std::u16string headers;
    std::vector<BYTE> body;
  };

  const Registration* FindLocked(const std::u16string& contentType) const;
  void SignalLocked();

  mutable std::mutex m_lock;
  std::vector<Registration> m_registrations;
  std::deque<Queued> m_queue;
  bool m_open = false;
  std::u16string m_openApplication;
  HANDLE m_event = nullptr;
};
