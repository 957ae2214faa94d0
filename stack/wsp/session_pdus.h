// WSP session PDUs: the builders of those the client sends and the readers of
// those it receives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "stack/wsp/octets.h"
#include "stack/wsp/wsp_pdus.h"
#include "stack/wsp/wsp_version.h"

class WspCapabilities;

// A PDU built from its layout: the type octet, then the fields. Complete() is
// false when the storage could not be had or a field could not be written.
class SendSPDU : public octets {
 public:
  template <class P>
  SendSPDU(uint8_t type, const P& fields) : octets() {
    complete_ = Reserve(1 + PduSize(fields)) && PutByte(type) && PutPdu(fields);
  }
  ~SendSPDU() override;
  bool Complete() const { return complete_; }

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

ByteSpan UriBytes(std::string_view uri);

// Readers: `body` is a received PDU behind its type octet; each answers false
// (the PDU is to be dropped) when a field runs past its end. Spans point into
// the PDU.

// Reads the server session id and takes the capability block into
// `capabilities` (a malformed block keeps what was decoded of it).
bool ReadConnectReply(ByteSpan body, uint64_t* sessionId, WspCapabilities* capabilities);

struct WspRedirect {
  bool permanent = false;
  bool reuseSecuritySession = false;
  uint8_t bearerType = 0;  // 0 when the PDU names none
  std::string address;     // dotted decimal
  uint16_t port = 0;
};
// `currentPort` is used when the PDU gives no port.
bool ReadRedirect(ByteSpan body, uint16_t currentPort, WspRedirect* redirect);

bool ReadReply(ByteSpan body, WspReplyPdu* reply);

// A ConfirmedPush must carry data after its headers.
bool ReadPush(ByteSpan body, bool confirmed, WspPushPdu* push);

// The content type and header texts of a Reply's or Push's headers field; both
// empty when the content type cannot be decoded.
struct WspHeaderText {
  std::string contentType;
  std::string headers;
};
void DecodeWspPduHeaders(ByteSpan headers, int version, WspHeaderText* text);
