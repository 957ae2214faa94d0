// Response bytes from a server: head parsing, chunked decoding and the
// content codings, fed in two pieces cut where the first byte says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stack/sys/byte_buffer.h"
#include "stack/whttp/chunked.h"
#include "stack/whttp/decompress.h"
#include "stack/whttp/http_head.h"
#include "stack/whttp/url_split.h"

// Runs one input through the URL helpers and then through the response path, as a server's bytes
// would arrive. The two pieces are appended to one buffer; the head is parsed until complete, and
// chunked bodies are decoded in place. Once there is a head, whatever the buffer holds is tried
// against each content coding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  // Taken before the size drops by one, so it never exceeds what is left: 5 bytes starting with 7
  // give 7 % 5 = 2 and the pieces 0-2 and 2-4.
  const std::size_t cut = data[0] % size;
  ++data;
  --size;

  const std::string text(reinterpret_cast<const char*>(data), size);
  UriParts parts;
  SplitUrl(text.c_str(), &parts);
  std::string safe;
  SanitizeUri(text.c_str(), &safe);

  ByteBuffer* buffer = ByteBuffer::Create(0);
  if (buffer == nullptr) return 0;
  std::string head;
  HttpResponseInfo info;
  std::int64_t decodePos = 0;
  std::uint32_t scanned = 0;
  const std::size_t pieces[2][2] = {{0, cut < size ? cut : size}, {cut < size ? cut : size, size}};
  for (const auto& piece : pieces) {
    if (piece[1] > piece[0]) buffer->Append(data + piece[0], static_cast<std::uint32_t>(piece[1] - piece[0]));
    if (info.headerLength == 0 && ParseHead(head, *buffer, info, &scanned) != 0) break;
    if (info.headerLength != 0 && (info.flags & HttpResponseInfo::kChunked) != 0 &&
        DecodeChunks(&decodePos, *buffer) != 1) {
      break;
    }
  }
  if (info.headerLength != 0) {
    RemoveHeaderLines(head, "content-length");
    for (std::int32_t coding = 1; coding <= 3; ++coding) {
      // A fresh copy per coding, so that each starts from the same bytes.
      ByteBuffer* copy = ByteBuffer::Create(buffer->Size());
      if (copy == nullptr) break;
      if (buffer->Size() > 0) copy->Append(buffer->Data(), buffer->Size());
      // The handset's bound on a decoded body: a bomb stops there.
      DecodeBody(*copy, coding, 20 << 20);
      ByteBuffer::Release(nullptr, copy);
    }
  }
  ByteBuffer::Release(nullptr, buffer);
  return 0;
}
