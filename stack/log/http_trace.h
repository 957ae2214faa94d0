// The HTTP transport's traffic lines in the stack log. Credentials and
// cookies in header texts, and the texts hidden from the log, are masked
// before they reach the file.
#pragma once

#include <cstdint>
#include <string>

void TraceSocketBound(bool bound, const char* localAddress, std::uint16_t localPort);
// `holdsPassword`: the request carries what the user typed into a password
// field (typed_password.h).
void TraceSent(const char* remote, std::uint16_t remotePort, const char* local, std::uint16_t localPort,
               const std::uint8_t* data, std::uint32_t size, bool holdsPassword);
// `answersPassword`: the answer to a request that carried such a field's text.
void TraceReceived(const char* remote, std::uint16_t remotePort, const char* local, std::uint16_t localPort,
                   std::uint32_t count, const std::string& headers, const std::uint8_t* body, std::uint32_t bodySize,
                   bool answersPassword);

// The text with the values of Authorization, Proxy-Authorization, Cookie and
// Set-Cookie lines replaced by "****".
std::string MaskSecretHeaders(const std::string& text);
