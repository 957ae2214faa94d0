#include "stack/core/stack_objects.h"

#include <atomic>
#include <cstring>
#include <new>

#include "stack/core/handle_registry.h"

namespace {

bool RequestLess(const IntRequest* a, const IntRequest* b) {
  const std::int64_t ida = a != nullptr ? a->Id() : INT64_MIN;
  const std::int64_t idb = b != nullptr ? b->Id() : INT64_MIN;
  return ida < idb;
}

// A search key with only an id.
class RequestKey : public IntRequest {
 public:
  explicit RequestKey(std::int32_t id) : IntRequest(nullptr, id) {}
};

}  // namespace

PeerAddress::PeerAddress(const char* hostText, std::uint16_t portNumber) : port(portNumber) {
  if (hostText != nullptr) {
    std::strncpy(host, hostText, kHostRoom - 1);
    host[kHostRoom - 1] = '\0';
  }
}

bool PeerAddress::operator==(const PeerAddress& other) const {
  return std::strcmp(host, other.host) == 0 && port == other.port;
}

IntSession::IntSession(WpsHandle* handle, const PeerAddress& peer)
    : m_requests(&RequestLess), m_handle(handle), m_peer(peer) {}

IntSession::~IntSession() {
  HandleRegistry* registry = GetHandleRegistry();
  while (m_requests.Size() > 0) {
    IntRequest* request = m_requests.At(m_requests.Size() - 1);
    if (registry == nullptr || !registry->RemoveRequest(request)) {
      m_requests.RemoveAt(m_requests.Size() - 1);
      delete request;
    }
  }
}

IntRequest* IntSession::CreateRequest(std::int32_t id) {
  if (FindRequest(id) != nullptr) return nullptr;
  IntRequest* request = MakeRequest(id);
  if (request == nullptr) return nullptr;
  if (!m_requests.Add(request)) {
    delete request;
    return nullptr;
  }
  return request;
}

IntRequest* IntSession::MakeRequest(std::int32_t id) { return new (std::nothrow) IntRequest(this, id); }

IntRequest* IntSession::FindRequest(std::int32_t id) const {
  const RequestKey key(id);
  return m_requests.FindElement(&key);
}

int IntSession::RemoveRequest(std::int32_t id) {
  const RequestKey key(id);
  const std::int32_t at = m_requests.Find(&key);
  if (at >= 0) {
    IntRequest* request = m_requests.At(static_cast<std::uint32_t>(at));
    m_requests.RemoveAt(static_cast<std::uint32_t>(at));
    delete request;
  }
  return 0;
}

IntRequest::IntRequest(IntSession* session, std::int32_t id) : m_session(session), m_id(id) {
  // 64 bits do not run out: no handle value ever comes back.
  static std::atomic<std::uintptr_t> next{1};
  m_handle = reinterpret_cast<hreq>(next++);
}

Stack::Stack(std::uint32_t client, WpsHandle* handle) : m_handle(handle) { m_callbacks.client = client; }

unsigned Stack::Reply(hreq, const WpsReplyData*) { return kWpsNotAvailable; }

unsigned Stack::GetPrm(int layer, int prmId, std::uint32_t* value) {
  if (layer != kWpsLayerWsp) return 1;
  if (prmId != 0) return 2;
  *value = m_wspVersion;
  return 0;
}

unsigned Stack::SetPrm(int layer, int prmId, std::uint32_t value) {
  if (layer != kWpsLayerWsp) return 1;
  if (prmId != 0) return 2;
  if (value < 0x12 || value > 0x15) return 3;
  m_wspVersion = static_cast<std::uint8_t>(value);
  return 0;
}

unsigned Stack::GetPrmPtr(int, int, void*, std::uint32_t*) { return 1; }
unsigned Stack::SetPrmPtr(int, int, const void*, std::uint32_t) { return 1; }
unsigned Stack::GetRequestPrm(hreq, int, std::uint32_t*) { return 2; }
unsigned Stack::ReadRequestData(hreq, void*, std::uint32_t*) { return kWpsNotAvailable; }

int Stack::RegCallbackFunc(int id, WpsCallbackFunc function, WpsCallbackFunc* previous) {
  return StoreCallback(0xFFu, id, function, previous);
}

int Stack::StoreCallback(unsigned accepted, int id, WpsCallbackFunc function, WpsCallbackFunc* previous) {
  if (id < 0 || id >= kWpsCallbackCount || (accepted & (1u << id)) == 0) return 0;
  const WpsCallbackFunc old = m_callbacks.functions[id].exchange(function);
  if (previous != nullptr) *previous = old;
  return 1;
}
