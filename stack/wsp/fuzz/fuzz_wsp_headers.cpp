// Decodes arbitrary bytes as WSP headers and as a content type under every
// encoding version, and feeds the decoded text back through the encoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stack/sys/byte_buffer.h"
#include "stack/wsp/header_decoder.h"
#include "stack/wsp/header_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // The first byte picks the version, the rest is the header block.
  int version = kWspEncoding12 + data[0] % 4;
  const uint8_t* block = data + 1;
  uint32_t length = static_cast<uint32_t>(size - 1);

  ByteBuffer* text = ByteBuffer::Create(4096);
  ByteBuffer* binary = ByteBuffer::Create(4096);
  if (!text || !binary) __builtin_trap();
  DecodeWspContentType(block, length, text, version);
  text->Clear();
  int32_t result = DecodeWspHeaders(block, length, text, version);
  if (result != 1 && result != 2) {
    // The text is 0-terminated: encode it again, as a gateway's reply would be.
    if (text->Size() == 0 || text->Data()[text->Size() - 1] != 0) __builtin_trap();
    EncodeWspHeaders(reinterpret_cast<const char*>(text->Data()), binary, version);
  }
  // Arbitrary text through the encoder too.
  std::string raw(reinterpret_cast<const char*>(block), length);
  binary->Clear();
  EncodeWspHeaders(raw.c_str(), binary, version);
  binary->Clear();
  EncodeWspContentType(raw.c_str(), binary, version);
  ByteBuffer::Release(nullptr, text);
  ByteBuffer::Release(nullptr, binary);
  return 0;
}
