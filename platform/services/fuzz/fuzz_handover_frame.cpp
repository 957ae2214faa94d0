// Hand-over frames as another process might send them: the header, then the
// body as each kind's parser reads it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/services/handover_protocol.h"

using namespace platform::handover;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)ParseHeader(bytes.first<kHeaderSize>());
  const auto body = bytes.subspan(kHeaderSize);
  // Every parser sees every body, so none relies on the kind having been checked.
  (void)ParseFind(body);
  (void)ParseCopyData(body);
  (void)ParseForeground(body);
  (void)ParseReply(body);
  return 0;
}
