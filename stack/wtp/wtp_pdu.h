// WTP PDU vocabulary: types in bits 6-3 of the first octet and the flags
// around them, TPI identities and the abort reasons this stack uses.
#pragma once

#include <cstdint>

enum WtpPduType : std::uint8_t {
  kWtpInvoke = 1,
  kWtpResult = 2,
  kWtpAck = 3,
  kWtpAbort = 4,
  kWtpSegmentedInvoke = 5,
  kWtpSegmentedResult = 6,
  kWtpNack = 7,
};

constexpr std::uint8_t WtpFirstOctet(WtpPduType type) { return static_cast<std::uint8_t>(type << 3); }
constexpr WtpPduType WtpTypeOf(std::uint8_t first) { return static_cast<WtpPduType>((first >> 3) & 0x0F); }

constexpr std::uint8_t kWtpCon = 0x80;
constexpr std::uint8_t kWtpGtr = 0x04;
constexpr std::uint8_t kWtpTtr = 0x02;
constexpr std::uint8_t kWtpRid = 0x01;
constexpr std::uint8_t kWtpTveTok = 0x04;  // in an Ack
constexpr std::uint8_t kWtpUserAck = 0x10;  // in an Invoke's fourth octet
constexpr std::uint8_t kWtpAbortProvider = 0;
constexpr std::uint8_t kWtpAbortUser = 1;

constexpr std::uint8_t kWtpTpiPsn = 3;  // packet sequence number
constexpr std::uint8_t kWtpPsnTpiHeader = 0x19;

enum WtpAbortReason : std::uint8_t {
  kWtpProtocolError = 1,
  kWtpInvalidTid = 2,
  kWtpNoSegmentation = 4,
  kWtpWrongVersion = 6,
  kWtpNoResponse = 8,
  kWtpNoExtendedSegmentation = 10,
};

// Flags of the PDU notification beside the first octet.
constexpr std::int32_t kWtpNoteBeforeSend = 0x000;
constexpr std::int32_t kWtpNoteSent = 0x100;
constexpr std::int32_t kWtpNoteReceived = 0x180;
