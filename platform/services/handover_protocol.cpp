// Hand-over frames: little-endian fields written and read through a
// bounds-checked cursor.
#include "platform/services/handover_protocol.h"

namespace platform::handover {
namespace {

constexpr std::uint32_t kMagic = 0x4D58484F;  // "MXHO"
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kAny = 0xFFFFFFFF;    // a name left out of a search

constexpr std::size_t kRefSize = 16;

// The largest body each kind may carry.
struct KindLimit {
  Kind kind;
  std::size_t maxBody;
};
constexpr KindLimit kLimits[] = {
    {Kind::Find, 8 + 4 * kMaxNameChars},
    {Kind::CopyData, kRefSize + 8 + kMaxCopyDataBytes},
    {Kind::Foreground, kRefSize},
    {Kind::Reply, kRefSize + 12},
};

class Writer {
 public:
  explicit Writer(Kind kind) {
    U32(kMagic);
    U16(kVersion);
    U16(static_cast<std::uint16_t>(kind));
    U32(0);  // body length, set by Finish
  }
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void U64(std::uint64_t v) { Put(v, 8); }
  void Ref(const WindowRef& ref) {
    U64(ref.instance);
    U64(ref.window);
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) U16(c);
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  std::vector<std::uint8_t> Finish() {
    const auto length = static_cast<std::uint32_t>(out_.size() - kHeaderSize);
    for (int i = 0; i < 4; ++i) out_[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return std::move(out_);
  }

 private:
  void Put(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> out_;
};

// Reads fields from the front; once a read runs past the end every later
// read answers zero and ok() stays false.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  std::uint16_t U16() { return static_cast<std::uint16_t>(Get(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
  std::uint64_t U64() { return Get(8); }
  WindowRef Ref() {
    WindowRef ref;
    ref.instance = U64();
    ref.window = U64();
    return ref;
  }
  std::u16string Text(std::size_t chars) {
    std::u16string text;
    if (chars > rest_.size() / 2) {
      ok_ = false;
      return text;
    }
    text.reserve(chars);
    for (std::size_t i = 0; i < chars; ++i) text.push_back(static_cast<char16_t>(U16()));
    return text;
  }
  std::vector<std::uint8_t> Rest() {
    std::vector<std::uint8_t> bytes(rest_.begin(), rest_.end());
    rest_ = {};
    return bytes;
  }
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && rest_.empty(); }

 private:
  std::uint64_t Get(std::size_t size) {
    if (!ok_ || rest_.size() < size) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t{rest_[i]} << (8 * i);
    rest_ = rest_.subspan(size);
    return v;
  }
  std::span<const std::uint8_t> rest_;
  bool ok_ = true;
};

std::uint32_t NameLength(const std::optional<std::u16string>& name) {
  return name ? static_cast<std::uint32_t>(name->size()) : kAny;
}

std::optional<std::u16string> ReadName(Reader& in, std::uint32_t length) {
  if (length == kAny) return std::nullopt;
  return in.Text(length);
}

}  // namespace

std::vector<std::uint8_t> EncodeFind(const FindRequest& request) {
  Writer out(Kind::Find);
  out.U32(NameLength(request.className));
  out.U32(NameLength(request.windowName));
  if (request.className) out.Text(*request.className);
  if (request.windowName) out.Text(*request.windowName);
  return out.Finish();
}

std::vector<std::uint8_t> EncodeCopyData(const CopyDataRequest& request) {
  Writer out(Kind::CopyData);
  out.Ref(request.target);
  out.U64(request.tag);
  out.Bytes(request.data);
  return out.Finish();
}

std::vector<std::uint8_t> EncodeForeground(const ForegroundRequest& request) {
  Writer out(Kind::Foreground);
  out.Ref(request.target);
  return out.Finish();
}

std::vector<std::uint8_t> EncodeReply(const Reply& reply) {
  Writer out(Kind::Reply);
  out.Ref(reply.window);
  out.U64(static_cast<std::uint64_t>(reply.value));
  out.U32(reply.error);
  return out.Finish();
}

std::optional<Header> ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  Reader in(bytes);
  if (in.U32() != kMagic || in.U16() != kVersion) return std::nullopt;
  const auto kind = static_cast<Kind>(in.U16());
  const std::uint32_t length = in.U32();
  for (const KindLimit& limit : kLimits) {
    if (limit.kind == kind) {
      if (length > limit.maxBody) return std::nullopt;
      return Header{kind, length};
    }
  }
  return std::nullopt;
}

std::optional<FindRequest> ParseFind(std::span<const std::uint8_t> body) {
  Reader in(body);
  const std::uint32_t classLength = in.U32();
  const std::uint32_t titleLength = in.U32();
  for (std::uint32_t length : {classLength, titleLength}) {
    if (length != kAny && length > kMaxNameChars) return std::nullopt;
  }
  FindRequest request;
  request.className = ReadName(in, classLength);
  request.windowName = ReadName(in, titleLength);
  if (!in.AtEnd()) return std::nullopt;
  return request;
}

std::optional<CopyDataRequest> ParseCopyData(std::span<const std::uint8_t> body) {
  Reader in(body);
  CopyDataRequest request;
  request.target = in.Ref();
  request.tag = in.U64();
  if (!in.ok() || body.size() > kRefSize + 8 + kMaxCopyDataBytes) return std::nullopt;
  request.data = in.Rest();
  return request;
}

std::optional<ForegroundRequest> ParseForeground(std::span<const std::uint8_t> body) {
  Reader in(body);
  ForegroundRequest request{in.Ref()};
  if (!in.AtEnd()) return std::nullopt;
  return request;
}

std::optional<Reply> ParseReply(std::span<const std::uint8_t> body) {
  Reader in(body);
  Reply reply;
  reply.window = in.Ref();
  reply.value = static_cast<std::int64_t>(in.U64());
  reply.error = in.U32();
  if (!in.AtEnd()) return std::nullopt;
  return reply;
}

}  // namespace platform::handover
