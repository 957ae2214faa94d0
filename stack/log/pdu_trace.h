// Dumps of the WSP and WTP PDUs sent and received, at level INFORMATION.
#pragma once

#include <cstddef>
#include <cstdint>

// `direction` is "Sent " or "Received ".
void TraceWspPdu(const std::uint8_t* pdu, std::size_t size, const char* direction);
// For received PDUs bit 15 of the transaction id is cleared.
void TraceWtpPdu(const std::uint8_t* pdu, std::size_t size, const char* direction, bool received);
