// What the log shows of a request that carries what the user typed into a
// password field: its address from its path on (after the host, or after
// the first '/' of a request line's target) and its body, each byte '*', in
// every trace of it (the HTTP traffic lines, the PDU dumps and the dumps of
// the datagrams). Whatever brought the password into the request (a form,
// a link, a script), it lies in those. Its answer may send the password
// back in any form (the address of a redirect, a page that shows what was
// typed): of the answer only the outline shows, its status and lengths, and
// over HTTP the names of its headers. Lengths stay, so the dumps keep their
// shape. (The texts typed are hidden wherever else they stand, hidden_texts.h.)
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

// The heads of an HTTP answer with their status lines and the names of their
// headers as they are, and every byte of the values '*'.
std::string MaskedHttpAnswerHead(std::string_view head);

// A WSP Reply PDU from its type on, in place: its type, its status and the
// length of its headers stay, its headers and its data read '*'.
void MaskReplyPdu(std::uint8_t* pdu, std::size_t size);
