// The process's registry of live handles, sessions and requests. Every wps_
// call and every stack thread checks an object here before touching it.
#pragma once

#include <cstdint>

#include "stack/core/ptr_set.h"
#include "stack/core/stack_objects.h"

class HandleRegistry {
 public:
  HandleRegistry();
  ~HandleRegistry();
  HandleRegistry(const HandleRegistry&) = delete;
  HandleRegistry& operator=(const HandleRegistry&) = delete;

  // The registry lock (recursive); also guards the transports' request state.
  Mutex* Lock() { return &m_lock; }

  WpsHandle* OpenHandle(std::uint32_t client, int mode);
  bool CloseHandle(WpsHandle* handle);
  bool IsHandle(const WpsHandle* handle);
  bool IsSession(const IntSession* session);
  bool IsRequest(const IntRequest* request);
  IntSession* OpenSession(SessionMaker make, const SessionKey& key);
  bool CloseSession(IntSession* session);
  IntSession* FindSession(WpsHandle* handle, const PeerAddress& peer);
  IntRequest* CreateRequest(IntSession* session, std::int32_t id);
  IntRequest* FindRequest(IntSession* session, std::int32_t id);
  WpsHandle* HandleOfRequest(IntRequest* request);
  bool RemoveRequest(IntRequest* request);
  void CloseAll();

 private:
  PtrSet<WpsHandle> m_handles;
  PtrSet<IntSession> m_sessions;
  PtrSet<IntSession> m_sessionsByHandle;
  PtrSet<IntRequest> m_requests;
  Mutex m_lock{};
};

// Made on first use; null once destroyed at exit.
HandleRegistry* GetHandleRegistry();

// Makes the stack object of a mode into the handle; 3 for a refused mode.
int CreateStackObject(WpsHandle* handle, std::uint32_t client, int mode);
// The name of a mode as the log writes it, or null for a refused mode.
const char* StackModeName(int mode);
