// The WTP PDUs, each written once: the type in bits 6-3 of the first octet,
// its name in the PDU trace and its fields in wire order; the flags of the
// first octet, the TPIs and the abort types and reasons with their names.
#pragma once

#include <cstdint>
#include <tuple>

#include "stack/core/pdu_layout.h"
#include "stack/core/x_lists.h"

// First octet: CON (a TPI follows), the PDU type, then flags.
constexpr std::uint8_t kWtpCon = 0x80;
constexpr std::uint8_t kWtpGtr = 0x04;
constexpr std::uint8_t kWtpTtr = 0x02;
constexpr std::uint8_t kWtpRid = 0x01;
constexpr std::uint8_t kWtpTveTok = 0x04;     // in an Ack
constexpr std::uint8_t kWtpAbortTypeBits = 0x07;  // in an Abort
// The fourth octet of an Invoke: version (bits 7-6), user acknowledgement, class.
constexpr std::uint8_t kWtpVersionBits = 0xC0;
constexpr std::uint8_t kWtpUserAck = 0x10;
constexpr std::uint8_t kWtpClassBits = 0x03;

// TPIs: CON in bit 7, the identity in bits 6-3; a packet sequence number TPI
// carries one octet and is written as 0x19 and the packet number.
constexpr std::uint8_t kWtpTpiPsn = 3;
constexpr std::uint8_t kWtpPsnTpiHeader = 0x19;
constexpr std::uint8_t kWtpTpiLongLength = 0x04;
constexpr std::uint8_t kWtpTpiShortLength = 0x03;

// What GTR and TTR together say about a packet, for the trace.
constexpr const char* WtpPacketMarkText(std::uint8_t first) {
  switch (first & (kWtpGtr | kWtpTtr)) {
    case kWtpTtr:
      return "Last packet of message";
    case kWtpGtr:
      return "Last packet of packet group";
    case kWtpGtr | kWtpTtr:
      return "Segmentation and Re-assembly NOT supported";
    default:
      return nullptr;
  }
}

// Where the length of a TPI's value comes from.
enum class WtpTpiLength : std::uint8_t {
  kSkipping,  // in front of user data: the low two bits, or when they are 0 the next octet
  kAck,       // in an Ack: the next octet when bit 2 is set, else the low two bits
};

// Reads TPIs while CON is set and hands each one's identity and value to
// `each`, which answers false to stop; false when a TPI runs past the end or
// `each` stopped.
template <class F>
bool ReadWtpTpis(ByteReader& in, WtpTpiLength rule, F&& each) {
  for (std::uint8_t octet = kWtpCon; (octet & kWtpCon) != 0;) {
    const auto first = in.Byte();
    if (!first) return false;
    octet = *first;
    const bool lengthOctet = rule == WtpTpiLength::kSkipping ? (octet & kWtpTpiShortLength) == 0
                                                             : (octet & kWtpTpiLongLength) != 0;
    std::uint64_t length = octet & kWtpTpiShortLength;
    if (lengthOctet) {
      const auto next = in.Byte();
      if (!next) return false;
      length = *next;
    }
    const auto value = in.Bytes(length);
    if (!value || !each(static_cast<std::uint8_t>((octet >> 3) & 0x0F), *value)) return false;
  }
  return true;
}

namespace pdu {

// The TPIs in front of the user data of an Invoke or a Result.
template <class P>
struct SkippedTpisField {
  static constexpr int kWidth = 0;
  ByteSpan P::*member;
  bool Read(ByteReader& in, P& p, PduLengths<P>&) const {
    const ByteSpan start = in.Rest();
    ByteReader tpis(start);
    if (!ReadWtpTpis(tpis, WtpTpiLength::kSkipping, [](std::uint8_t, ByteSpan) { return true; })) return false;
    p.*member = start.first(tpis.Position());
    return in.Skip(tpis.Position());
  }
  bool Write(ByteWriter& out, const P& p) const { return out.Bytes(p.*member); }
  std::size_t Size(const P& p) const { return (p.*member).size(); }
  template <class F>
  void Show(const P&, F&) const {}
};

// GTR and TTR of a packet for the trace; a segment whose flags are both
// clear shows its packet sequence number instead.
template <class P>
struct PacketMarkField {
  static constexpr int kWidth = kNotOnWire;
  std::uint8_t P::*first;
  std::uint8_t P::*psn;  // null for the unsegmented types
  bool Read(ByteReader&, P&, PduLengths<P>&) const { return true; }
  bool Write(ByteWriter&, const P&) const { return true; }
  std::size_t Size(const P&) const { return 0; }
  template <class F>
  void Show(const P& p, F& f) const {
    const std::uint8_t mark = p.*first & (kWtpGtr | kWtpTtr);
    if (mark != 0) {
      f(PduShown{nullptr, PduShow::kPacketMark, mark, {}});
    } else if (psn != nullptr) {
      f(PduShown{"Packet Sequence Number", PduShow::kNumber, p.*psn, {}});
    }
  }
};

template <class P>
constexpr SkippedTpisField<P> SkippedTpis(ByteSpan P::*m) {
  return {m};
}
template <class P>
constexpr PacketMarkField<P> PacketMark(std::uint8_t P::*first, std::uint8_t P::*psn = nullptr) {
  return {first, psn};
}

}  // namespace pdu

struct WtpInvokePdu {
  std::uint8_t first = 0;
  std::uint16_t tid = 0;
  std::uint8_t classOctet = 0;
  ByteSpan tpis;
  ByteSpan data;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpInvokePdu::first),
      pdu::Uint16(&WtpInvokePdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::Octet(&WtpInvokePdu::classOctet),
      pdu::PacketMark(&WtpInvokePdu::first),
      pdu::When(&WtpInvokePdu::first, kWtpCon, pdu::SkippedTpis(&WtpInvokePdu::tpis)),
      pdu::Rest(&WtpInvokePdu::data),
  };
};

struct WtpResultPdu {
  std::uint8_t first = 0;
  std::uint16_t tid = 0;
  ByteSpan tpis;
  ByteSpan data;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpResultPdu::first),
      pdu::Uint16(&WtpResultPdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::PacketMark(&WtpResultPdu::first),
      pdu::When(&WtpResultPdu::first, kWtpCon, pdu::SkippedTpis(&WtpResultPdu::tpis)),
      pdu::Rest(&WtpResultPdu::data),
  };
};

// The TPIs of an Ack are read by the transaction that takes it.
struct WtpAckPdu {
  std::uint8_t first = 0;
  std::uint16_t tid = 0;
  ByteSpan tpis;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpAckPdu::first),
      pdu::Uint16(&WtpAckPdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::When(&WtpAckPdu::first, kWtpCon, pdu::Rest(&WtpAckPdu::tpis)),
  };
};

struct WtpAbortPdu {
  std::uint8_t first = 0;  // the abort type in its low bits
  std::uint16_t tid = 0;
  std::uint8_t reason = 0;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpAbortPdu::first),
      pdu::Uint16(&WtpAbortPdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::Bits(&WtpAbortPdu::first, kWtpAbortTypeBits, "Abort Type", PduShow::kAbortType),
      pdu::Octet(&WtpAbortPdu::reason, "Abort Reason", PduShow::kAbortReason),
  };
};

// Segmented Invoke and Segmented Result.
struct WtpSegmentPdu {
  std::uint8_t first = 0;
  std::uint16_t tid = 0;
  std::uint8_t psn = 0;
  ByteSpan tpis;
  ByteSpan data;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpSegmentPdu::first),
      pdu::Uint16(&WtpSegmentPdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::Octet(&WtpSegmentPdu::psn),
      pdu::PacketMark(&WtpSegmentPdu::first, &WtpSegmentPdu::psn),
      pdu::When(&WtpSegmentPdu::first, kWtpCon, pdu::SkippedTpis(&WtpSegmentPdu::tpis)),
      pdu::Rest(&WtpSegmentPdu::data),
  };
};

// `missing` holds the packet numbers; fewer than `count` when the PDU ends early.
struct WtpNackPdu {
  std::uint8_t first = 0;
  std::uint16_t tid = 0;
  std::uint8_t count = 0;
  ByteSpan missing;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpNackPdu::first),
      pdu::Uint16(&WtpNackPdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::Octet(&WtpNackPdu::count),
      pdu::Rest(&WtpNackPdu::missing),
  };
};

// A type that carries nothing this stack reads beyond its header.
struct WtpOtherPdu {
  std::uint8_t first = 0;
  std::uint16_t tid = 0;
  std::uint8_t fourth = 0;
  static constexpr std::tuple kLayout{
      pdu::Octet(&WtpOtherPdu::first),
      pdu::Uint16(&WtpOtherPdu::tid, "Transaction ID", PduShow::kTransactionId),
      pdu::Octet(&WtpOtherPdu::fourth),
  };
};

// X(enumerator, type, name, layout); types 8 to 15 have no name of their own.
#define WTP_PDU_TYPES(X)                                                \
  X(kWtpNotAllowed, 0, "* NOT ALLOWED *", WtpOtherPdu)                  \
  X(kWtpInvoke, 1, "Invoke", WtpInvokePdu)                              \
  X(kWtpResult, 2, "Result", WtpResultPdu)                              \
  X(kWtpAck, 3, "Ack", WtpAckPdu)                                       \
  X(kWtpAbort, 4, "Abort", WtpAbortPdu)                                 \
  X(kWtpSegmentedInvoke, 5, "Segmented Invoke", WtpSegmentPdu)          \
  X(kWtpSegmentedResult, 6, "Segmented Result", WtpSegmentPdu)          \
  X(kWtpNack, 7, "Negative Ack", WtpNackPdu)

enum WtpPduType : std::uint8_t { WTP_PDU_TYPES(X_LIST_ENUMERATOR) };

constexpr std::uint8_t WtpFirstOctet(WtpPduType type) { return static_cast<std::uint8_t>(type << 3); }
constexpr WtpPduType WtpTypeOf(std::uint8_t first) { return static_cast<WtpPduType>((first >> 3) & 0x0F); }

constexpr const char* WtpPduName(WtpPduType type) {
  switch (type) {
    WTP_PDU_TYPES(X_LIST_NAME_CASE)
    default:
      return "Unknown";
  }
}

// Calls `visit` with the layout struct (value-initialised) of the PDU type;
// a type without a layout of its own is read as a bare header.
template <class F>
bool VisitWtpPduLayout(WtpPduType type, F&& visit) {
  switch (type) {
    WTP_PDU_TYPES(X_LIST_VISIT_CASE)
    default: {
      WtpOtherPdu pdu{};
      visit(pdu);
      return true;
    }
  }
}

// X(enumerator, value, name)
#define WTP_ABORT_TYPES(X)                   \
  X(kWtpAbortProvider, 0, "PROVIDER")        \
  X(kWtpAbortUser, 1, "USER")

enum WtpAbortType : std::uint8_t { WTP_ABORT_TYPES(X_LIST_ENUMERATOR) };

constexpr const char* WtpAbortTypeName(std::uint8_t type) {
  switch (type) {
    WTP_ABORT_TYPES(X_LIST_NAME_CASE)
    default:
      return "UNKNOWN";
  }
}

// Provider abort reasons; user aborts carry a WSP reason instead.
// X(enumerator, value, name)
#define WTP_ABORT_REASONS(X)                                                 \
  X(kWtpProtocolError, 1, "Protocol Error")                                  \
  X(kWtpInvalidTid, 2, "Invalid TID")                                        \
  X(kWtpNoClass2, 3, "Not Implemented Class 2")                              \
  X(kWtpNoSegmentation, 4, "Not Implemented SAR")                            \
  X(kWtpNoUserAck, 5, "Not Implemented User Acknowledgement")                \
  X(kWtpWrongVersion, 6, "WTP Version one")                                  \
  X(kWtpCapacityExceeded, 7, "Capacity Temporarily Exceeded")                \
  X(kWtpNoResponse, 8, "No Response")                                        \
  X(kWtpMessageTooLarge, 9, "Message too large")                             \
  X(kWtpNoExtendedSegmentation, 10, "Not Implemented Extended SAR")

enum WtpAbortReason : std::uint8_t { WTP_ABORT_REASONS(X_LIST_ENUMERATOR) };

constexpr const char* WtpAbortReasonName(std::uint8_t reason) {
  switch (reason) {
    WTP_ABORT_REASONS(X_LIST_NAME_CASE)
    default:
      return "Unknown";
  }
}

// Flags of the PDU notification beside the first octet.
constexpr std::int32_t kWtpNoteBeforeSend = 0x000;
constexpr std::int32_t kWtpNoteSent = 0x100;
constexpr std::int32_t kWtpNoteReceived = 0x180;

// The notification's flags: the first octet without CON, and for a packet
// (Invoke, Result and their segments) with TTR set, without GTR.
constexpr std::int32_t WtpNoteFlags(std::uint8_t first, std::int32_t direction) {
  std::uint8_t flags = first & static_cast<std::uint8_t>(~kWtpCon);
  switch (WtpTypeOf(first)) {
    case kWtpInvoke:
    case kWtpResult:
    case kWtpSegmentedInvoke:
    case kWtpSegmentedResult:
      if ((flags & kWtpTtr) != 0) flags &= static_cast<std::uint8_t>(~kWtpGtr);
      break;
    default:
      break;
  }
  return direction | flags;
}
