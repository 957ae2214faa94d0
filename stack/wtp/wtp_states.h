// The WTP state machine's vocabulary: transaction states, the events that
// move them, and the rows in which the initiator and the responder tables
// are written.
#pragma once

#include <cstdint>
#include <optional>

#include "stack/core/state_rows.h"

class WTP;
struct WtpContext;

enum class WtpRole : std::uint8_t { kInitiator, kResponder };

enum class WtpState : std::uint8_t {
  kFree,             // NULL (LISTEN): no transaction, or one kept for reuse
  kTaken,            // taken but not active: look-ups pass it by
  kWaiting,          // initiator RESULT WAIT; responder INVOKE RESP WAIT
  kResultDelivered,  // initiator RESULT RESP WAIT; responder RESULT WAIT (class 2 acknowledged)
  kFinalAckSent,     // initiator WAIT TIMEOUT
  kClass1Acked,      // responder WAIT TIMEOUT
  kVerifyingTid,     // responder TIDOK WAIT
};

enum class WtpEvent : std::uint8_t {
  // From the session layer.
  kInvokeReq,
  kResultRes,
  kInvokeRes,
  kAbortReq,
  // From the peer.
  kRcvInvoke,
  kRcvResult,  // Result and Segmented Result
  kRcvAck,
  kRcvAbort,
  kRcvNack,
  kRcvOther,  // a type no transaction takes
  // Expiries.
  kTimerA,
  kTimerR,
  kTimerS,
  kTimerW,
};

using WtpRow = StateRow<WTP, WtpContext, WtpState, WtpEvent>;

constexpr std::optional<WtpState> kAnyState = std::nullopt;
constexpr std::optional<WtpState> kSameState = std::nullopt;
