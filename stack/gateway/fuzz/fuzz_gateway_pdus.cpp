// Datagrams from a gateway into both gateway stacks: WTP PDUs with the WSP
// session PDUs inside them, and connectionless replies and pushes. The
// stacks are not bound, so nothing they answer leaves the process.
#include <cstddef>
#include <cstdint>

#include "stack/clwsp/clwps.h"
#include "stack/core/cwps_except.h"
#include "stack/cowsp/cowps.h"
#include "stack/wps.h"

namespace {

struct Stacks {
  hwps co = nullptr;
  hwps cl = nullptr;
  hses coSession = nullptr;
  hses clSession = nullptr;
  Stacks() {
    wps_open(&co, 0, kWpsModeCO);
    wps_open(&cl, 0, kWpsModeCL);
    wps_connect(&coSession, co, "127.0.0.1", 9201, nullptr);
    wps_connect(&clSession, cl, "127.0.0.1", 9200, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stacks stacks;
  auto* co = static_cast<COWPS*>(stacks.co->stack);
  const PeerAddress gateway("127.0.0.1", 9201);
  octets pdu(data, size);
  try {
    co->InjectDatagram(gateway, pdu);
  } catch (const CWpsExcept&) {
    // A PDU that cannot be parsed is reported and dropped.
  }
  static_cast<CLWPS*>(stacks.cl->stack)->OnDatagram(data, size, "127.0.0.1", 9200);
  return 0;
}
