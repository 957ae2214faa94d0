/*
 * Builds the session PDUs the client sends and takes apart those it receives. Each builder passes
 * its type octet and a filled layout to SendSPDU, which copies the bytes, so the arguments need to
 * live only through the constructor call. The readers fill a layout from the body behind the type
 * octet. The headers field that ReadReply or ReadPush yields can then go to DecodeWspPduHeaders to
 * become text.
 */
#include "stack/wsp/session_pdus.h"

#include <cstdio>

#include "stack/sys/byte_buffer.h"
#include "stack/wsp/header_decoder.h"
#include "stack/wsp/wsp_capabilities.h"

namespace {

constexpr uint32_t kHeaderTextBuffer = 4096;

// The whole layout from `body`, or false.
template <class P>
bool ReadBody(ByteSpan body, P* pdu) {
  ByteReader in(body);
  return ReadPdu(in, *pdu);
}

}  // namespace

SendSPDU::~SendSPDU() = default;

// Makes a view, not a copy: the characters must outlive the span.
ByteSpan UriBytes(std::string_view uri) { return ByteSpan(reinterpret_cast<const uint8_t*>(uri.data()), uri.size()); }

// Layout fields not named in these initializers keep the defaults of their struct.
SPDUConnect::SPDUConnect(ByteSpan capabilities, ByteSpan headers)
    : SendSPDU(kWspConnect, WspConnectPdu{.capabilities = capabilities, .headers = headers}) {}
SPDUConnect::~SPDUConnect() = default;

SPDUDisconnect::SPDUDisconnect(uint64_t sessionId)
    : SendSPDU(kWspDisconnect, WspDisconnectPdu{.sessionId = sessionId}) {}
SPDUDisconnect::~SPDUDisconnect() = default;

SPDUSuspend::SPDUSuspend(uint64_t sessionId) : SendSPDU(kWspSuspend, WspSuspendPdu{.sessionId = sessionId}) {}
SPDUSuspend::~SPDUSuspend() = default;

SPDUResume::SPDUResume(uint64_t sessionId, ByteSpan headers)
    : SendSPDU(kWspResume, WspResumePdu{.sessionId = sessionId, .capabilities = {}, .headers = headers}) {}
SPDUResume::~SPDUResume() = default;

SPDUMethodGet::SPDUMethodGet(uint8_t method, std::string_view uri, ByteSpan headers)
    : SendSPDU(method, WspGetPdu{.uri = UriBytes(uri), .headers = headers}) {}
SPDUMethodGet::~SPDUMethodGet() = default;

SPDUMethodPost::SPDUMethodPost(uint8_t method, std::string_view uri, ByteSpan headers, ByteSpan data)
    : SendSPDU(method, WspPostPdu{.uri = UriBytes(uri), .headers = headers, .data = data}) {}
SPDUMethodPost::~SPDUMethodPost() = default;

bool ReadConnectReply(ByteSpan body, uint64_t* sessionId, WspCapabilities* capabilities) {
  WspConnectReplyPdu reply;
  // Read into a local first, so a body that is cut short leaves both outputs untouched.
  if (!ReadBody(body, &reply)) return false;
  *sessionId = reply.sessionId;
  // A malformed block keeps what was decoded; the session is connected anyway.
  if (capabilities) {
    capabilities->Decode(reply.capabilities.data(), static_cast<uint32_t>(reply.capabilities.size()));
  }
  return true;
}

bool ReadRedirect(ByteSpan body, uint16_t currentPort, WspRedirect* redirect) {
  WspRedirectPdu pdu;
  // Preset before reading, so that it remains when the PDU carries no port.
  pdu.port = currentPort;
  if (!ReadBody(body, &pdu)) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", pdu.address[0], pdu.address[1], pdu.address[2], pdu.address[3]);
  redirect->permanent = pdu.flags & kWspRedirectPermanent;
  redirect->reuseSecuritySession = pdu.flags & kWspRedirectReuseSecurity;
  redirect->bearerType = pdu.bearerType;
  redirect->address = text;
  redirect->port = pdu.port;
  return true;
}

// Reads straight into the caller's struct, so its fields must not be used after a false result.
bool ReadReply(ByteSpan body, WspReplyPdu* reply) { return ReadBody(body, reply); }

bool ReadPush(ByteSpan body, bool confirmed, WspPushPdu* push) {
  // Empty data fails only a confirmed push; an unconfirmed one may consist of headers alone.
  return ReadBody(body, push) && !(confirmed && push->data.empty());
}

void DecodeWspPduHeaders(ByteSpan headers, int version, WspHeaderText* text) {
  text->contentType.clear();
  text->headers.clear();
  ByteBuffer* buffer = ByteBuffer::Create(kHeaderTextBuffer);
  if (!buffer) return;
  const uint32_t length = static_cast<uint32_t>(headers.size());
  // `used` is the number of octets the content type took, and so the offset where the other
  // headers start. Both texts go into the same buffer, one behind the other.
  int32_t used = DecodeWspContentType(headers.data(), length, buffer, version);
  if (used > 0) {
    uint32_t typeEnd = buffer->Size();  // behind the content type's 0 byte
    DecodeWspHeaders(headers.data() + used, length - static_cast<uint32_t>(used), buffer, version);
    // Fetched after both decodes, so it does not matter whether growing moves the buffer's
    // storage.
    const char* data = reinterpret_cast<const char*>(buffer->Data());
    // Leaves out the 0 byte: "text/html" makes typeEnd 10 and 9 characters are taken.
    text->contentType.assign(data, typeEnd - 1);
    if (buffer->Size() > typeEnd) {
      // The header text ends with its own 0 byte unless decoding was refused.
      uint32_t end = buffer->Size();
      // The size exceeds typeEnd here, so this byte belongs to the header text and not to the
      // content type. If it is a lone 0, end falls back to typeEnd and the headers stay empty.
      if (data[end - 1] == 0) --end;
      text->headers.assign(data + typeEnd, end - typeEnd);
    }
  }
  // Reached whether or not the content type decoded; the only earlier return comes before there is
  // a buffer to release.
  ByteBuffer::Release(nullptr, buffer);
}
