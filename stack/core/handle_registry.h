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
  // Whether this very object is a registered request.
  bool IsRequest(const IntRequest* request);
  // The registered request the client knows by `handle`, or null; the answer
  // stays valid only while the registry lock is held.
  IntRequest* RequestOf(hreq handle);
  IntSession* OpenSession(SessionMaker make, const SessionKey& key);
  bool CloseSession(IntSession* session);
  // Takes the session and its requests out of the registry without deleting
  // them: they are unknown to every wps_ call from now on, and the caller
  // deletes the session later. False when it was not registered.
  bool DetachSession(IntSession* session);
  IntSession* FindSession(WpsHandle* handle, const PeerAddress& peer);
  IntRequest* CreateRequest(IntSession* session, std::int32_t id);
  IntRequest* FindRequest(IntSession* session, std::int32_t id);
  // Unregisters and deletes the request; false when it was not registered.
  // The thread that removed a request is the one to raise its final result.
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
