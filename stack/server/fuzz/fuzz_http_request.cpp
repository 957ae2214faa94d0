// Request bytes from a client of the server mode: head parsing and the
// request line, fed in two pieces cut where the first byte says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stack/server/request_head.h"
#include "stack/sys/byte_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  const std::size_t cut = data[0] % size;
  ++data;
  --size;
  ByteBuffer* buffer = ByteBuffer::Create(0);
  if (buffer == nullptr) return 0;
  std::string head;
  HttpResponseInfo info;
  const std::size_t middle = cut < size ? cut : size;
  const std::size_t pieces[2][2] = {{0, middle}, {middle, size}};
  for (const auto& piece : pieces) {
    if (piece[1] > piece[0]) buffer->Append(data + piece[0], static_cast<std::uint32_t>(piece[1] - piece[0]));
    if (ParseRequestHead(head, *buffer, info) != 0) break;
    if (info.headerLength != 0) {
      std::int32_t method = -1;
      std::string uri;
      ParseRequestLine(head, &method, &uri);
      break;
    }
  }
  ByteBuffer::Release(nullptr, buffer);
  return 0;
}
