/*
 * Decodes a compressed body by pushing it through a Crypto++ decoder into a sink that appends to a
 * ByteBuffer. The sink enforces the size limit by throwing, and Decompress turns what the decoder
 * throws into its return codes. DecodeBody decodes into a second buffer and swaps it in only on
 * success.
 */
#include "stack/whttp/decompress.h"

#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/zdeflate.h>
#include <cryptopp/zinflate.h>
#include <cryptopp/zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "stack/sys/byte_buffer.h"

namespace {

// Thrown through the decoder when the output passes its limit.
struct OverLimit {};

// A Crypto++ sink that appends everything it receives to one ByteBuffer, up
// to a limit of bytes (0: none).
class MemSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
 public:
  MemSink(ByteBuffer& buffer, std::uint32_t limit) : m_buffer(buffer), m_limit(limit) {}

  size_t Put2(const CryptoPP::byte* input, size_t length, int, bool) override {
    if (length == 0) return 0;
    // Taking the smaller value first keeps the subtraction from wrapping when the buffer already
    // holds more than the limit. With a limit of 100 and 90 bytes held, 10 more pass and 11 throw.
    if (m_limit != 0 && length > m_limit - std::min(m_limit, m_buffer.Size())) throw OverLimit{};
    if (length > 0xFFFFFFFFu || m_buffer.Append(input, static_cast<std::uint32_t>(length)) != length) {
      throw CryptoPP::Exception(CryptoPP::Exception::IO_ERROR,
                                "BufferedTransformation: cannot write to output device");
    }
    return 0;
  }

 private:
  ByteBuffer& m_buffer;
  std::uint32_t m_limit;
};

// RFC 1950: compression method 8 and a header check that divides by 31.
bool LooksLikeZlib(const ByteBuffer& input) {
  std::uint32_t size = 0;
  const std::uint8_t* bytes = input.Data(&size);
  // The size test comes first, so a shorter input is never indexed. 0x78 0x9C passes: the low four
  // bits are 8, the high ones 7, and 0x789C is 30876, or 31 * 996.
  return size >= 2 && (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

// An unknown coding gets null and leaves the sink without an owner, so Decompress turns such
// codings away before it creates one.
std::unique_ptr<CryptoPP::BufferedTransformation> MakeDecoder(std::int32_t coding, CryptoPP::Sink* sink) {
  switch (coding) {
    case kCodingDeflate:
      return std::unique_ptr<CryptoPP::BufferedTransformation>(new CryptoPP::Inflator(sink, false, -1));
    case kCodingGzip:
      return std::unique_ptr<CryptoPP::BufferedTransformation>(new CryptoPP::Gunzip(sink, false, -1));
    case kCodingZlib:
      return std::unique_ptr<CryptoPP::BufferedTransformation>(new CryptoPP::ZlibDecompressor(sink, false, -1));
    default:
      return nullptr;
  }
}

}  // namespace

int Decompress(std::int32_t coding, const ByteBuffer& input, ByteBuffer& output, std::uint32_t limit) {
  if (coding == kCodingDeflate && LooksLikeZlib(input)) {
    const std::uint32_t kept = output.Size();
    const int rc = Decompress(kCodingZlib, input, output, limit);
    // Too much output is final: only a failure of another kind leads to the raw deflate attempt.
    if (rc == 0 || rc == kDecodedOverLimit) return rc;
    output.Shrink(output.Size() - kept);  // not zlib after all: try raw deflate
  }
  if (coding != kCodingDeflate && coding != kCodingGzip && coding != kCodingZlib) return 22;
  std::uint32_t size = 0;
  const std::uint8_t* bytes = input.Data(&size);
  try {
    // The source owns the decoder, which owns the sink.
    auto decoder = MakeDecoder(coding, new MemSink(output, limit));
    // With `true` the source pumps all its input inside the constructor, so the whole decoding
    // happens here and its exceptions surface here.
    CryptoPP::StringSource feed(bytes, size, true, decoder.release());
  } catch (const OverLimit&) {
    return kDecodedOverLimit;
  } catch (const CryptoPP::Exception&) {
    return 71;
  } catch (const std::bad_alloc&) {
    return 12;
  } catch (...) {
    return 12;
  }
  return 0;
}

int DecodeBody(ByteBuffer& data, std::int32_t coding, std::uint32_t limit) {
  ByteBuffer* output = ByteBuffer::Create(1024);
  if (output == nullptr) return 12;
  const int rc = Decompress(coding, data, *output, limit);
  if (rc == 0) data.Swap(*output);
  ByteBuffer::Release(nullptr, output);
  return rc;
}
