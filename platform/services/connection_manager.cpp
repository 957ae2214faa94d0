// The connection manager over a network that is always up.
#include "platform/services/connection_manager.h"

#include <array>
#include <memory>

#include "platform/sys/kernel_object.h"
#include "platform/ui/windows.h"

namespace {

struct Destination {
  GUID guid;
  const char16_t* description;
};

constexpr std::array<Destination, 1> kDestinations = {{{IID_DestNetInternet, u"The Internet"}}};

// Every destination here is up: a connection is connected from the start.
class Connection : public platform::KernelObject {
 public:
  DWORD Status() const { return CONNMGR_STATUS_CONNECTED; }
};

bool KnownDestination(const GUID& guid) {
  for (const Destination& destination : kDestinations) {
    if (destination.guid == guid) return true;
  }
  return false;
}

}  // namespace

HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* destination) {
  if (!destination) return E_INVALIDARG;
  if (index < 0 || static_cast<std::size_t>(index) >= kDestinations.size()) return E_FAIL;
  *destination = CONNMGR_DESTINATION_INFO{};
  destination->guid = kDestinations[index].guid;
  const char16_t* text = kDestinations[index].description;
  for (int i = 0; text[i] && i < CONNMGR_MAX_DESC - 1; ++i) destination->szDescription[i] = text[i];
  return S_OK;
}

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection) {
  if (!info || !connection || info->cbSize < kConnectionInfoMinSize) return E_INVALIDARG;
  *connection = nullptr;
  const GUID destination = (info->dwParams & CONNMGR_PARAM_GUIDDESTNET) ? info->guidDestNet : IID_DestNetInternet;
  if (!KnownDestination(destination)) return E_INVALIDARG;
  auto object = std::make_shared<Connection>();
  HANDLE handle = platform::RegisterHandle(object);
  if (!handle) return E_OUTOFMEMORY;
  // Posted, never sent: the caller learns the status in its own message loop.
  if (info->hWnd && !PostMessageW(info->hWnd, info->uMsg, object->Status(), info->lParam)) {
    platform::ReleaseHandle(handle);
    return E_FAIL;
  }
  *connection = handle;
  return S_OK;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status) {
  auto object = platform::LookupHandleAs<Connection>(connection);
  if (!object || !status) return E_INVALIDARG;
  *status = object->Status();
  return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG) {
  if (!platform::LookupHandleAs<Connection>(connection)) return E_INVALIDARG;
  platform::ReleaseHandle(connection);
  return S_OK;
}
