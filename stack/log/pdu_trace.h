// Dumps of the WSP and WTP PDUs sent and received, at level INFORMATION.
#pragma once

#include <cstddef>
#include <cstdint>

// `direction` is "Sent " or "Received ". `answersPassword`: a Reply to a
// request that carried what the user typed into a password field, of which
// only the outline shows (typed_password.h).
void TraceWspPdu(const std::uint8_t* pdu, std::size_t size, const char* direction, bool answersPassword = false);
// For received PDUs bit 15 of the transaction id is cleared.
void TraceWtpPdu(const std::uint8_t* pdu, std::size_t size, const char* direction, bool received);
