// The WSP session machine's vocabulary: the states of a session, of its
// methods and of its pushes, the events that move a session, and the rows
// (state, event, condition, action, next state) its table is written in.
#pragma once

#include <cstdint>
#include <optional>

#include "stack/core/state_rows.h"

class WSP;
struct WspContext;

enum class WspSessionState : std::uint8_t {
  kNull = 0,  // no session with the peer, or a record kept for reuse
  kConnecting = 1,
  kConnected = 2,
  kSuspended = 3,
  kResuming = 4,
};

enum class WspMethodState : std::uint8_t {
  kNull = 0,
  kRequesting = 1,  // the invoke is out
  kWaiting = 2,     // the invoke was acknowledged
  kCompleting = 4,  // the result is up, its acknowledgement not yet sent
};

enum class WspPushState : std::uint8_t { kNull = 0, kReceiving = 1 };

enum class WspEvent : std::uint8_t {
  // From the stack object.
  kConnectReq,
  kDisconnectReq,
  kSuspendReq,
  kResumeReq,
  kMethodInvokeReq,
  // From WTP.
  kInvokeInd,
  kInvokeCnf,
  kResultInd,
  kAbortInd,
};

// A request whose action could not send its PDU keeps the state the action
// left.
using WspRow = StateRow<WSP, WspContext, WspSessionState, WspEvent>;

constexpr std::optional<WspSessionState> kAnySessionState = std::nullopt;
constexpr std::optional<WspSessionState> kSameSessionState = std::nullopt;
