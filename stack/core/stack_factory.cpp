// The stack object of each transport mode.
#include <new>

#include "stack/clwsp/clwps.h"
#include "stack/core/handle_registry.h"
#include "stack/core/startup.h"
#include "stack/cowsp/cowps.h"
#include "stack/https/whttps.h"
#include "stack/server/whttp_srv.h"
#include "stack/whttp/whttp.h"

namespace {

using Maker = Stack* (*)(std::uint32_t client, WpsHandle* handle);

Stack* MakeHttp(std::uint32_t client, WpsHandle* handle) { return new (std::nothrow) WHTTP(client, handle); }

Stack* MakeServer(std::uint32_t client, WpsHandle* handle) { return new (std::nothrow) WHTTP_SRV(client, handle); }

Stack* MakeCl(std::uint32_t client, WpsHandle* handle) { return new (std::nothrow) CLWPS(client, handle, false); }
Stack* MakePushCl(std::uint32_t client, WpsHandle* handle) { return new (std::nothrow) CLWPS(client, handle, true); }
Stack* MakeCo(std::uint32_t client, WpsHandle* handle) { return new (std::nothrow) COWPS(client, handle); }

Stack* MakeHttps(std::uint32_t client, WpsHandle* handle) {
  return StackLibraryStarted() ? new (std::nothrow) WHTTPS(client, handle) : nullptr;
}

struct ModeRow {
  int mode;
  const char* name;
  bool push;
  Maker make;  // null: the kind is not part of this build; the handle has no stack object
};

// Modes 2 and 3 (secure WSP) and every mode not listed are refused.
constexpr ModeRow kModes[] = {
    {kWpsModeCL, "CL", false, &MakeCl},
    {kWpsModeCO, "CO", false, &MakeCo},
    {kWpsModePushCL, "PUSHCL", true, &MakePushCl},
    {kWpsModeHttp, "HTTP", false, &MakeHttp},
    {kWpsModeHttps, "HTTPS", false, &MakeHttps},
    {kWpsModeServerHttp, "SRV_HTTP", false, &MakeServer},
};

const ModeRow* FindMode(int mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

}  // namespace

int CreateStackObject(WpsHandle* handle, std::uint32_t client, int mode) {
  const ModeRow* row = FindMode(mode);
  if (row == nullptr) return 3;
  handle->push = row->push ? 1 : 0;
  handle->stack = row->make != nullptr ? row->make(client, handle) : nullptr;
  return 0;
}

const char* StackModeName(int mode) {
  const ModeRow* row = FindMode(mode);
  return row != nullptr ? row->name : nullptr;
}
