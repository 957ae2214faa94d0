// What the stack session reports to its owner (the fetcher) and to the
// requester of a request taken over during its response.
#pragma once

#include <cstdint>

#include "stack/wps.h"

class StackSessionListener {
 public:
  virtual ~StackSessionListener() = default;

  // A request ended: `error` is 0 or the failing wps_ code; `last` tells
  // that no other request of this session is outstanding.
  virtual void OnResult(std::int32_t tag, const char* url, unsigned error, const std::uint8_t* body,
                        std::uint32_t length, const char* contentType, std::int32_t status, const char* headers,
                        bool last) = 0;
  // After each receive step of an HTTP response; `headerLength` is 0 and
  // `headers` null until the head is complete. Setting `claim` (with
  // `requester`) takes the request over.
  virtual void OnResponseHeaders(std::int32_t tag, const char* url, std::uint32_t received,
                                 std::uint32_t headerLength, const char* headers, hreq request, bool& claim,
                                 StackSessionListener*& requester) = 0;
  // Code -1 asks whether the session may connect now (true allows); 3: the
  // connection was refused; 0: connected; 2 and 3 from the gateway: disconnected.
  virtual bool OnConnectionEvent(std::int32_t tag, const char* url, std::int32_t code, const char* text,
                                 std::int32_t value) = 0;
  virtual bool OnGatewayRedirect(const char* address, std::uint16_t port) = 0;
  virtual void OnRequestStarted(std::int32_t tag, const char* url, const std::uint8_t* body,
                                std::uint32_t length) = 0;
  // One certificate of an HTTPS server's chain; clearing `accept` refuses the server.
  virtual void OnCertificate(std::int32_t tag, const char* url, const std::uint8_t* der, std::uint32_t length,
                             std::uint32_t& accept, std::int32_t error, std::int32_t depth,
                             std::int32_t chainLength) = 0;
};
