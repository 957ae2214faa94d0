// How the host of an http or https address is read, so that the browser
// finds the host the system's resolver, a proxy and a gateway find in it.
// The resolver reads a host whose last label is a number as an IPv4
// address, in parts of hexadecimal ("0x15"), octal ("025") or decimal, and
// in fewer than four parts ("127.21", "2130706453"); the browser reads such
// a host as browsers do (the URL standard's IPv4 parser) and writes it in
// dotted decimal, so that one address has one text wherever it is compared.
#pragma once

#include <string>
#include <string_view>

enum class HostReading {
  kAsWritten,  // a name, or an address already in dotted decimal
  kRewritten,  // read as the host written out
  kRefused,    // ends in a number but is no address: no reader agrees on it
};

// An IPv4 address in any spelling gives its dotted decimal form, and
// "localhost." gives "localhost", the name the machine answers to whatever
// the resolver makes of the trailing dot. Any other name stays as written.
HostReading ReadHost(std::string_view host, std::string& rewritten);

// Whether the last label (before one trailing dot) is a number: decimal
// digits, or "0x" and hexadecimal digits. Such a host is an address or
// nothing: no top-level domain is numeric.
bool HostEndsInNumber(std::string_view host);
