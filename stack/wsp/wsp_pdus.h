// The WSP PDUs, each written once: its type octet, its name in the PDU trace
// and its fields after the type octet, in the order the WSP specification
// lists them. The session PDU builders and readers, the connectionless road
// and the trace all work from these layouts.
#pragma once

#include <cstdint>
#include <tuple>

#include "stack/core/pdu_layout.h"
#include "stack/core/x_lists.h"

constexpr std::uint8_t kWspVersion10 = 0x10;

// Redirect flags and the address-type octet of a Redirect's address.
constexpr std::uint8_t kWspRedirectPermanent = 0x80;
constexpr std::uint8_t kWspRedirectReuseSecurity = 0x40;
constexpr std::uint8_t kWspAddressHasBearer = 0x80;
constexpr std::uint8_t kWspAddressHasPort = 0x40;

struct WspNoFieldsPdu {
  static constexpr std::tuple<> kLayout{};
};

struct WspConnectPdu {
  std::uint8_t version = kWspVersion10;
  ByteSpan capabilities;
  ByteSpan headers;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WspConnectPdu::version, "Version", PduShow::kVersion),
      pdu::LengthOf(&WspConnectPdu::capabilities),
      pdu::LengthOf(&WspConnectPdu::headers),
      pdu::Counted(&WspConnectPdu::capabilities, "CapabilitiesLen", PduShow::kSize),
      pdu::Counted(&WspConnectPdu::headers, "HeadersLen", PduShow::kSize),
  };
};

struct WspConnectReplyPdu {
  std::uint64_t sessionId = 0;
  ByteSpan capabilities;
  ByteSpan headers;
  static constexpr std::tuple kLayout{
      pdu::Uintvar(&WspConnectReplyPdu::sessionId, "ServerSessionId", PduShow::kNumber),
      pdu::LengthOf(&WspConnectReplyPdu::capabilities),
      pdu::LengthOf(&WspConnectReplyPdu::headers),
      pdu::Counted(&WspConnectReplyPdu::capabilities, "CapabilitiesLen", PduShow::kSize),
      pdu::Counted(&WspConnectReplyPdu::headers, "HeadersLen", PduShow::kSize),
  };
};

// Only the first address is read, and always as four octets (IPv4).
struct WspRedirectPdu {
  std::uint8_t flags = 0;
  std::uint8_t addressType = 0;  // bearer and port flags, address length
  std::uint8_t bearerType = 0;
  std::uint16_t port = 0;
  ByteSpan address;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WspRedirectPdu::flags),
      pdu::Octet(&WspRedirectPdu::addressType),
      pdu::When(&WspRedirectPdu::addressType, kWspAddressHasBearer,
                pdu::Octet(&WspRedirectPdu::bearerType, "BearerType", PduShow::kNumber)),
      pdu::When(&WspRedirectPdu::addressType, kWspAddressHasPort,
                pdu::Uint16(&WspRedirectPdu::port, "PortNumber", PduShow::kNumber)),
      pdu::Fixed(&WspRedirectPdu::address, 4, "Address", PduShow::kDotted),
  };
};

// `headers` is the encoded content type followed by the encoded headers.
struct WspReplyPdu {
  std::uint8_t status = 0;
  ByteSpan headers;
  ByteSpan data;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WspReplyPdu::status, "Status", PduShow::kNumber),
      pdu::LengthOf(&WspReplyPdu::headers),
      pdu::Counted(&WspReplyPdu::headers, "HeadersLen", PduShow::kSize),
      pdu::Rest(&WspReplyPdu::data, "DataLen", PduShow::kSize),
  };
};

struct WspDisconnectPdu {
  std::uint64_t sessionId = 0;
  static constexpr std::tuple kLayout{
      pdu::Uintvar(&WspDisconnectPdu::sessionId, "ServerSessionId", PduShow::kNumber),
  };
};

// Push and ConfirmedPush.
struct WspPushPdu {
  ByteSpan headers;
  ByteSpan data;
  static constexpr std::tuple kLayout{
      pdu::LengthOf(&WspPushPdu::headers),
      pdu::Counted(&WspPushPdu::headers),
      pdu::Rest(&WspPushPdu::data),
  };
};

struct WspSuspendPdu {
  std::uint64_t sessionId = 0;
  static constexpr std::tuple kLayout{
      pdu::Uintvar(&WspSuspendPdu::sessionId),
  };
};

// The client proposes no capabilities when it resumes.
struct WspResumePdu {
  std::uint64_t sessionId = 0;
  ByteSpan capabilities;
  ByteSpan headers;
  static constexpr std::tuple kLayout{
      pdu::Uintvar(&WspResumePdu::sessionId),
      pdu::LengthOf(&WspResumePdu::capabilities),
      pdu::Counted(&WspResumePdu::capabilities),
      pdu::Rest(&WspResumePdu::headers),
  };
};

// Get and the other methods without a body (type octets 0x40 to 0x5F).
struct WspGetPdu {
  ByteSpan uri;
  ByteSpan headers;
  static constexpr std::tuple kLayout{
      pdu::LengthOf(&WspGetPdu::uri),
      pdu::Counted(&WspGetPdu::uri, "URI", PduShow::kText),
      pdu::Rest(&WspGetPdu::headers, "HeadersLen", PduShow::kSize),
  };
};

// Post and the other methods with a body (0x60 to 0x7F); `headers` is the
// encoded content type followed by the encoded headers.
struct WspPostPdu {
  ByteSpan uri;
  ByteSpan headers;
  ByteSpan data;
  static constexpr std::tuple kLayout{
      pdu::LengthOf(&WspPostPdu::uri),
      pdu::LengthOf(&WspPostPdu::headers),
      pdu::Counted(&WspPostPdu::uri, "URI", PduShow::kText),
      pdu::Counted(&WspPostPdu::headers, "HeadersLen", PduShow::kSize),
      pdu::Rest(&WspPostPdu::data, "DataLen", PduShow::kSize),
  };
};

// X(enumerator, type octet, name, layout)
#define WSP_PDU_TYPES(X)                                        \
  X(kWspReserved, 0x00, "Reserved", WspNoFieldsPdu)             \
  X(kWspConnect, 0x01, "Connect", WspConnectPdu)                \
  X(kWspConnectReply, 0x02, "ConnectReply", WspConnectReplyPdu) \
  X(kWspRedirect, 0x03, "Redirect", WspRedirectPdu)             \
  X(kWspReply, 0x04, "Reply", WspReplyPdu)                      \
  X(kWspDisconnect, 0x05, "Disconnect", WspDisconnectPdu)       \
  X(kWspPush, 0x06, "Push", WspPushPdu)                         \
  X(kWspConfirmedPush, 0x07, "ConfirmedPush", WspPushPdu)       \
  X(kWspSuspend, 0x08, "Suspend", WspSuspendPdu)                \
  X(kWspResume, 0x09, "Resume", WspResumePdu)                   \
  X(kWspGet, 0x40, "Get", WspGetPdu)                            \
  X(kWspPost, 0x60, "Post", WspPostPdu)

enum WspPduType : std::uint8_t { WSP_PDU_TYPES(X_LIST_ENUMERATOR) };

// The name of a PDU type, null for a type octet the stack does not know.
constexpr const char* WspPduName(std::uint8_t type) {
  switch (type) {
    WSP_PDU_TYPES(X_LIST_NAME_CASE)
    default:
      return nullptr;
  }
}

// Calls `visit` with the layout struct (value-initialised) of the PDU type;
// false for a type octet the stack does not know.
template <class F>
bool VisitWspPduLayout(std::uint8_t type, F&& visit) {
  switch (type) {
    WSP_PDU_TYPES(X_LIST_VISIT_CASE)
    default:
      return false;
  }
}
