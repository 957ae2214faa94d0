#include "stack/core/handle_registry.h"

#include <new>
#include <vector>

namespace {

bool g_registryDestroyed = false;

template <typename T>
bool ByIdentity(const T* a, const T* b) {
  return a < b;
}

bool ByHandle(const IntSession* a, const IntSession* b) { return a->Handle() < b->Handle(); }

// A search key for the handle index.
class SessionOfHandle : public IntSession {
 public:
  explicit SessionOfHandle(WpsHandle* handle) : IntSession(handle, PeerAddress()) {}
};

}  // namespace

HandleRegistry::HandleRegistry()
    : m_handles(&ByIdentity<WpsHandle>),
      m_sessions(&ByIdentity<IntSession>),
      m_sessionsByHandle(&ByHandle),
      m_requests(&ByIdentity<IntRequest>) {
  MutexInit(&m_lock);
}

HandleRegistry::~HandleRegistry() {
  CloseAll();
  g_registryDestroyed = true;
  MutexDestroy(&m_lock);
}

HandleRegistry* GetHandleRegistry() {
  static HandleRegistry registry;
  return g_registryDestroyed ? nullptr : &registry;
}

WpsHandle* HandleRegistry::OpenHandle(std::uint32_t client, int mode) {
  ScopedLock hold(&m_lock);
  auto* handle = new (std::nothrow) WpsHandle;
  if (handle == nullptr) return nullptr;
  if (!m_handles.Add(handle)) {
    delete handle;
    return nullptr;
  }
  if (CreateStackObject(handle, client, mode) != 0) {
    m_handles.Remove(handle);
    delete handle;
    return nullptr;
  }
  return handle;
}

bool HandleRegistry::CloseHandle(WpsHandle* handle) {
  {
    ScopedLock hold(&m_lock);
    if (!m_handles.Remove(handle)) return false;
  }
  // The stack object joins its threads, which may be waiting for the lock.
  delete handle->stack;
  delete handle;
  return true;
}

bool HandleRegistry::IsHandle(const WpsHandle* handle) {
  ScopedLock hold(&m_lock);
  return handle != nullptr && m_handles.Find(handle) >= 0;
}

bool HandleRegistry::IsSession(const IntSession* session) {
  ScopedLock hold(&m_lock);
  return session != nullptr && m_sessions.Find(session) >= 0;
}

bool HandleRegistry::IsRequest(const IntRequest* request) {
  ScopedLock hold(&m_lock);
  return request != nullptr && m_requests.Find(request) >= 0;
}

IntRequest* HandleRegistry::RequestOf(hreq handle) {
  ScopedLock hold(&m_lock);
  if (handle == nullptr) return nullptr;
  for (std::uint32_t i = 0; i < m_requests.Size(); ++i) {
    IntRequest* request = m_requests.At(i);
    if (request->Handle() == handle) return request;
  }
  return nullptr;
}

IntSession* HandleRegistry::OpenSession(SessionMaker make, const SessionKey& key) {
  ScopedLock hold(&m_lock);
  if (m_handles.Find(key.handle) < 0) return nullptr;
  const SessionOfHandle probe(key.handle);
  if (m_sessionsByHandle.Find(&probe) >= 0) return nullptr;
  IntSession* session = make(key);
  if (session == nullptr) return nullptr;
  if (!m_sessions.Add(session)) {
    delete session;
    return nullptr;
  }
  if (!m_sessionsByHandle.Add(session)) {
    m_sessions.Remove(session);
    delete session;
    return nullptr;
  }
  return session;
}

bool HandleRegistry::CloseSession(IntSession* session) {
  if (!DetachSession(session)) return false;
  delete session;
  return true;
}

bool HandleRegistry::DetachSession(IntSession* session) {
  ScopedLock hold(&m_lock);
  if (!m_sessions.Remove(session)) return false;
  // The handle index compares handles only: find this very session.
  for (std::int32_t i = static_cast<std::int32_t>(m_sessionsByHandle.Size()) - 1; i >= 0; --i) {
    if (m_sessionsByHandle.At(static_cast<std::uint32_t>(i)) == session) {
      m_sessionsByHandle.RemoveAt(static_cast<std::uint32_t>(i));
      break;
    }
  }
  const PtrSet<IntRequest>& requests = session->Requests();
  for (std::uint32_t i = 0; i < requests.Size(); ++i) m_requests.Remove(requests.At(i));
  return true;
}

IntSession* HandleRegistry::FindSession(WpsHandle* handle, const PeerAddress&) {
  ScopedLock hold(&m_lock);
  const SessionOfHandle probe(handle);
  return m_sessionsByHandle.FindElement(&probe);
}

IntRequest* HandleRegistry::CreateRequest(IntSession* session, std::int32_t id) {
  ScopedLock hold(&m_lock);
  if (m_sessions.Find(session) < 0) return nullptr;
  IntRequest* request = session->CreateRequest(id);
  if (request == nullptr) return nullptr;
  if (!m_requests.Add(request)) {
    session->RemoveRequest(request->Id());
    return nullptr;
  }
  return request;
}

IntRequest* HandleRegistry::FindRequest(IntSession* session, std::int32_t id) {
  ScopedLock hold(&m_lock);
  if (m_sessions.Find(session) < 0) return nullptr;
  return session->FindRequest(id);
}

bool HandleRegistry::RemoveRequest(IntRequest* request) {
  ScopedLock hold(&m_lock);
  if (!m_requests.Remove(request)) return false;
  request->Session()->RemoveRequest(request->Id());
  return true;
}

void HandleRegistry::CloseAll() {
  std::vector<IntSession*> sessions;
  std::vector<WpsHandle*> handles;
  {
    ScopedLock hold(&m_lock);
    if (g_registryDestroyed) return;
    while (m_sessionsByHandle.Size() > 0) m_sessionsByHandle.RemoveAt(0);
    while (m_sessions.Size() > 0) {
      sessions.push_back(m_sessions.At(m_sessions.Size() - 1));
      m_sessions.RemoveAt(m_sessions.Size() - 1);
    }
    while (m_handles.Size() > 0) {
      handles.push_back(m_handles.At(m_handles.Size() - 1));
      m_handles.RemoveAt(m_handles.Size() - 1);
    }
  }
  for (IntSession* session : sessions) delete session;
  for (WpsHandle* handle : handles) {
    delete handle->stack;
    delete handle;
  }
}
