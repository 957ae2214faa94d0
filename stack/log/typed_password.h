// What the log shows of a request that carries what the user typed into a
// password field: the query of its address and its body, each byte '*', in
// every trace of it (the HTTP traffic lines, the PDU dumps and the dumps of
// the datagrams). Lengths stay, so the dumps keep their shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `uri` with every character after its first '?' read '*'.
std::string MaskedQuery(std::string_view uri);

// As many '*' as a body of `size` bytes.
std::vector<std::uint8_t> MaskedBody(std::size_t size);

// An HTTP request text (its head, and its body when given) with the query of
// the request line's target and every byte after the head masked.
std::string MaskedHttpRequest(std::string_view request);
