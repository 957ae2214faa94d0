// WSP session PDUs: the builders of those the client sends and the readers of
// those it receives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "stack/wsp/octets.h"
#include "stack/wsp/wsp_version.h"

class WspCapabilities;

enum WspPduType : uint8_t {
  kWspConnect = 0x01,
  kWspConnectReply = 0x02,
  kWspRedirect = 0x03,
  kWspReply = 0x04,
  kWspDisconnect = 0x05,
  kWspPush = 0x06,
  kWspConfirmedPush = 0x07,
  kWspSuspend = 0x08,
  kWspResume = 0x09,
  kWspGet = 0x40,
  kWspPost = 0x60,
};

using ByteSpan = std::span<const uint8_t>;

// A PDU being built: the type octet, then the body. Builders size the storage
// from an upper bound; Complete() is false when it could not be allocated.
class SendSPDU : public octets {
 public:
  SendSPDU(uint8_t type, size_t bodyBound);
  ~SendSPDU() override;
  bool Complete() const { return complete_; }

 protected:
  void Track(bool written) { complete_ = complete_ && written; }

 private:
  bool complete_;
};

class SPDUConnect : public SendSPDU {
 public:
  SPDUConnect(ByteSpan capabilities, ByteSpan headers);
  ~SPDUConnect() override;
};

class SPDUDisconnect : public SendSPDU {
 public:
  explicit SPDUDisconnect(uint64_t sessionId);
  ~SPDUDisconnect() override;
};

class SPDUSuspend : public SendSPDU {
 public:
  explicit SPDUSuspend(uint64_t sessionId);
  ~SPDUSuspend() override;
};

class SPDUResume : public SendSPDU {
 public:
  SPDUResume(uint64_t sessionId, ByteSpan headers);
  ~SPDUResume() override;
};

class SPDUMethodGet : public SendSPDU {
 public:
  SPDUMethodGet(uint8_t method, std::string_view uri, ByteSpan headers);
  ~SPDUMethodGet() override;
};

// `headers` is the encoded content type followed by the encoded headers.
class SPDUMethodPost : public SendSPDU {
 public:
  SPDUMethodPost(uint8_t method, std::string_view uri, ByteSpan headers, ByteSpan data);
  ~SPDUMethodPost() override;
};

// Readers: each starts on a received PDU whose cursor stands behind the type
// octet and answers false (the PDU is to be dropped) when a field runs past
// its end. Spans point into the PDU.

// Reads the server session id and takes the capability block into
// `capabilities` (a malformed block keeps what was decoded of it).
bool ReadConnectReply(octets& pdu, uint64_t* sessionId, WspCapabilities* capabilities);

struct WspRedirect {
  bool permanent = false;
  bool reuseSecuritySession = false;
  uint8_t bearerType = 0;  // 0 when the PDU names none
  std::string address;     // dotted decimal
  uint16_t port = 0;
};
// `currentPort` is used when the PDU gives no port.
bool ReadRedirect(octets& pdu, uint16_t currentPort, WspRedirect* redirect);

struct WspReply {
  uint8_t status = 0;
  ByteSpan headers;  // encoded content type, then encoded headers
  ByteSpan data;
};
bool ReadReply(octets& pdu, WspReply* reply);

struct WspPushContent {
  ByteSpan headers;
  ByteSpan data;
};
// A ConfirmedPush must carry data after its headers.
bool ReadPush(octets& pdu, bool confirmed, WspPushContent* push);

// The content type and header texts of a Reply's or Push's headers field; both
// empty when the content type cannot be decoded.
struct WspHeaderText {
  std::string contentType;
  std::string headers;
};
void DecodeWspPduHeaders(ByteSpan headers, int version, WspHeaderText* text);
