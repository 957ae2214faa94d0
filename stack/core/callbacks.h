// Raising the client's callbacks, and the HTTP-to-WSP status rule.
#pragma once

#include <cstdint>

#include "stack/core/stack_objects.h"

// The request may be gone already: callbacks carry only its handle.
void RaiseResult(const CallbackBlock* block, hreq request, const std::uint8_t* data, std::uint32_t size,
                 const char* contentType, const char* headers, std::uint32_t status);
// The failure record: no data, "text/plain", no headers, the status byte and
// the reason (0, or a kWpsError code that names it).
void RaiseFailure(const CallbackBlock* block, hreq request, std::uint32_t status, std::uint32_t error = 0);
// Answers whether a result function (identifier 1) is registered.
bool RaisePush(const CallbackBlock* block, IntSession* session, const std::uint8_t* data, std::uint32_t size,
               const char* contentType, const char* headers, std::uint32_t value);
// A push that could not be read: no data, no type, no headers, the kWpsError
// that says why and the value that goes with it.
void RaiseUnreadablePush(const CallbackBlock* block, IntSession* session, std::uint32_t error, std::uint32_t value);
void RaiseHttpEvent(const CallbackBlock* block, hreq request, const WpsHttpEvent& record);
// With no function registered the accept flag keeps the TLS library's verdict.
void RaiseCertCheck(const CallbackBlock* block, hreq request, WpsCertCheck* record);
void RaiseClientCertQuery(const CallbackBlock* block, hreq request, WpsClientCertQuery* record);

// 416 -> 0x50, 417 -> 0x51, else 16 * (s / 100) + s % 100, plus 16 from 500 on.
std::uint32_t HttpToWspStatus(std::uint32_t status);

// The WSP status bytes of the HTTP transports' failures (408 and 503).
constexpr std::uint32_t kWspStatusTimeout = 0x48;
constexpr std::uint32_t kWspStatusUnavailable = 0x63;
