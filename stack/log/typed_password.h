// What the log shows of a request that carries what the user typed into a
// password field: its address from its path on (after the host, or after
// the first '/' of a request line's target) and its body, each byte '*', in
// every trace of it (the HTTP traffic lines, the PDU dumps and the dumps of
// the datagrams). Whatever brought the password into the request (a form,
// a link, a script), it lies in those. Lengths stay, so the dumps keep their
// shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `uri` with every character after the start of its path read '*': after
// the first '/', '?' or '#' that follows its host, or the first of the whole
// text when it names no scheme (a request line's target).
std::string MaskedAddress(std::string_view uri);

// As many '*' as a body of `size` bytes.
std::vector<std::uint8_t> MaskedBody(std::size_t size);

// An HTTP request text (its head, and its body when given) with the request
// line's target masked as an address and every byte after the head masked.
std::string MaskedHttpRequest(std::string_view request);
