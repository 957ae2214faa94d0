// What the public suffix list (libpsl, with the system's list) says about a
// host name, and how the cookie rules tell address hosts from names.
#pragma once

#include <string>
#include <string_view>

// A host given as an IPv4 or IPv6 address: its last label is a number
// (decimal, or hexadecimal after "0x", as the resolver reads it), or it is
// written with a colon or in brackets. No top-level domain is numeric.
bool IsAddressHost(std::string_view host);
// "com", "co.uk", "github.io": names under which anyone may register.
// True when the list cannot be had, so that no cookie spans a whole suffix.
bool IsPublicSuffix(std::string_view domain);
// The name one owner registered ("shop.co.uk" for "a.shop.co.uk"), lower
// case; an address host, a public suffix or an unknown name stands for itself.
std::string RegistrableDomain(std::string_view host);
