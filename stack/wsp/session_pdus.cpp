#include "stack/wsp/session_pdus.h"

#include <cstdio>

#include "stack/sys/byte_buffer.h"
#include "stack/wsp/header_decoder.h"
#include "stack/wsp/wsp_capabilities.h"

namespace {

constexpr uint8_t kWspVersion10 = 0x10;
constexpr size_t kMaxUintvar = 10;  // octets of a 64-bit value
constexpr uint8_t kRedirectPermanent = 0x80;
constexpr uint8_t kRedirectReuseSecurity = 0x40;
constexpr uint8_t kAddressHasBearer = 0x80;
constexpr uint8_t kAddressHasPort = 0x40;
constexpr uint32_t kHeaderTextBuffer = 4096;

// The bytes from the cursor of `pdu` on, `n` of them, advancing it.
bool Take(octets& pdu, uint64_t n, ByteSpan* span) {
  if (n > pdu.Remaining()) return false;
  *span = ByteSpan(pdu.Data() + pdu.Cursor(), static_cast<size_t>(n));
  pdu.Skip(static_cast<size_t>(n));
  return true;
}

}  // namespace

SendSPDU::SendSPDU(uint8_t type, size_t bodyBound) : octets() {
  complete_ = Reserve(bodyBound + 1);
  Track(PutByte(type));
}

SendSPDU::~SendSPDU() = default;

SPDUConnect::SPDUConnect(ByteSpan capabilities, ByteSpan headers)
    : SendSPDU(kWspConnect, capabilities.size() + headers.size() + 1 + 2 * kMaxUintvar) {
  Track(PutByte(kWspVersion10));
  Track(PutUintvar(capabilities.size()));
  Track(PutUintvar(headers.size()));
  Track(PutBytes(capabilities.data(), capabilities.size()));
  Track(PutBytes(headers.data(), headers.size()));
}
SPDUConnect::~SPDUConnect() = default;

SPDUDisconnect::SPDUDisconnect(uint64_t sessionId) : SendSPDU(kWspDisconnect, kMaxUintvar) {
  Track(PutUintvar(sessionId));
}
SPDUDisconnect::~SPDUDisconnect() = default;

// Sized for a session id of any uintvar length.
SPDUSuspend::SPDUSuspend(uint64_t sessionId) : SendSPDU(kWspSuspend, kMaxUintvar) {
  Track(PutUintvar(sessionId));
}
SPDUSuspend::~SPDUSuspend() = default;

SPDUResume::SPDUResume(uint64_t sessionId, ByteSpan headers)
    : SendSPDU(kWspResume, headers.size() + kMaxUintvar + 1) {
  Track(PutUintvar(sessionId));
  Track(PutByte(0));  // no capabilities
  Track(PutBytes(headers.data(), headers.size()));
}
SPDUResume::~SPDUResume() = default;

SPDUMethodGet::SPDUMethodGet(uint8_t method, std::string_view uri, ByteSpan headers)
    : SendSPDU(method, uri.size() + headers.size() + kMaxUintvar) {
  Track(PutUintvar(uri.size()));
  Track(PutString(uri));
  Track(PutBytes(headers.data(), headers.size()));
}
SPDUMethodGet::~SPDUMethodGet() = default;

SPDUMethodPost::SPDUMethodPost(uint8_t method, std::string_view uri, ByteSpan headers,
                               ByteSpan data)
    : SendSPDU(method, uri.size() + headers.size() + data.size() + 2 * kMaxUintvar) {
  Track(PutUintvar(uri.size()));
  Track(PutUintvar(headers.size()));
  Track(PutString(uri));
  Track(PutBytes(headers.data(), headers.size()));
  Track(PutBytes(data.data(), data.size()));
}
SPDUMethodPost::~SPDUMethodPost() = default;

bool ReadConnectReply(octets& pdu, uint64_t* sessionId, WspCapabilities* capabilities) {
  uint64_t id, capabilitiesLength, headersLength;
  if (!pdu.GetUintvar(&id) || !pdu.GetUintvar(&capabilitiesLength) ||
      !pdu.GetUintvar(&headersLength)) {
    return false;
  }
  uint64_t remaining = pdu.Remaining();
  if (capabilitiesLength > remaining || headersLength > remaining - capabilitiesLength) {
    return false;
  }
  ByteSpan block, headers;
  Take(pdu, capabilitiesLength, &block);
  Take(pdu, headersLength, &headers);
  *sessionId = id;
  // A malformed block keeps what was decoded; the session is connected anyway.
  if (capabilities) capabilities->Decode(block.data(), static_cast<uint32_t>(block.size()));
  return true;
}

bool ReadRedirect(octets& pdu, uint16_t currentPort, WspRedirect* redirect) {
  uint8_t flags, addressType, bearer = 0, address[4];
  uint16_t port = currentPort;
  if (!pdu.GetByte(&flags) || !pdu.GetByte(&addressType)) return false;
  if ((addressType & kAddressHasBearer) && !pdu.GetByte(&bearer)) return false;
  if ((addressType & kAddressHasPort) && !pdu.GetUint16(&port)) return false;
  // Only the first address is used, always as four octets.
  if (!pdu.GetBytes(address, sizeof address)) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
  redirect->permanent = flags & kRedirectPermanent;
  redirect->reuseSecuritySession = flags & kRedirectReuseSecurity;
  redirect->bearerType = bearer;
  redirect->address = text;
  redirect->port = port;
  return true;
}

bool ReadReply(octets& pdu, WspReply* reply) {
  uint8_t status;
  uint64_t headersLength;
  ByteSpan headers;
  if (!pdu.GetByte(&status) || !pdu.GetUintvar(&headersLength) || headersLength > UINT32_MAX ||
      !Take(pdu, headersLength, &headers)) {
    return false;
  }
  reply->status = status;
  reply->headers = headers;
  Take(pdu, pdu.Remaining(), &reply->data);
  return true;
}

bool ReadPush(octets& pdu, bool confirmed, WspPushContent* push) {
  uint64_t headersLength;
  if (!pdu.GetUintvar(&headersLength)) return false;
  // A confirmed push must carry data.
  if (headersLength > pdu.Remaining() || (confirmed && headersLength == pdu.Remaining())) {
    return false;
  }
  Take(pdu, headersLength, &push->headers);
  Take(pdu, pdu.Remaining(), &push->data);
  return true;
}

void DecodeWspPduHeaders(ByteSpan headers, int version, WspHeaderText* text) {
  text->contentType.clear();
  text->headers.clear();
  ByteBuffer* buffer = ByteBuffer::Create(kHeaderTextBuffer);
  if (!buffer) return;
  const uint32_t length = static_cast<uint32_t>(headers.size());
  int32_t used = DecodeWspContentType(headers.data(), length, buffer, version);
  if (used > 0) {
    uint32_t typeEnd = buffer->Size();  // behind the content type's 0 byte
    DecodeWspHeaders(headers.data() + used, length - static_cast<uint32_t>(used), buffer, version);
    const char* data = reinterpret_cast<const char*>(buffer->Data());
    text->contentType.assign(data, typeEnd - 1);
    if (buffer->Size() > typeEnd) {
      // The header text ends with its own 0 byte unless decoding was refused.
      uint32_t end = buffer->Size();
      if (data[end - 1] == 0) --end;
      text->headers.assign(data + typeEnd, end - typeEnd);
    }
  }
  ByteBuffer::Release(nullptr, buffer);
}
