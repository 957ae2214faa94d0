// The WTP state machine's vocabulary: transaction states, the events that
// move them, and the rows (state, event, condition, action, next state) in
// which the initiator and the responder tables are written.
#pragma once

#include <cstdint>
#include <optional>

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

// A row: in `state` (any state when none), on `event`, when `condition` holds
// (always when null), do `action` (nothing when null) and go to `next` (stay
// when none). The first matching row of the role's table is taken.
struct WtpRow {
  using Condition = bool (WTP::*)(const WtpContext&) const;
  using Action = void (WTP::*)(WtpContext&);

  std::optional<WtpState> state;
  WtpEvent event;
  Condition condition;
  Action action;
  std::optional<WtpState> next;
};

constexpr std::optional<WtpState> kAnyState = std::nullopt;
constexpr std::optional<WtpState> kSameState = std::nullopt;
