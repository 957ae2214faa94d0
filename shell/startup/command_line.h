// The program's command line: tokens split at blanks and tabs (double
// quotes group), "-name=value" sets an option, "-name" a flag, and a bare
// token the option "browse", the address to open. The same text arrives
// from a second start through WM_COPYDATA, so it is read with every bound
// checked.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/sys/wide_string.h"

class CommandLine {
 public:
  static constexpr const char16_t* kBrowse = u"browse";

  // Replaces what an earlier parse found; always true.
  bool Parse(WideStringView text);
  // The option's value, or null.
  const WideString* GetOption(WideStringView name) const;
  bool HasFlag(WideStringView name) const { return m_flags.count(WideString(name)) != 0; }

  const std::map<WideString, WideString>& Options() const { return m_options; }
  const std::set<WideString>& Flags() const { return m_flags; }

 private:
  std::map<WideString, WideString> m_options;
  std::set<WideString> m_flags;
};

// The tokens of a command line, in order; empty tokens are dropped.
std::vector<WideString> SplitCommandLine(WideStringView text);

// The first token, as written, that sets an option or flag the program does
// not take; empty when there is none. It takes the option "browse" and the
// flag the push router starts it with.
WideString FirstUnknownOption(WideStringView text);

// Puts "http://" in front of an address without a scheme: one without ":"
// or whose first ":" comes after position 6 (a host and port).
void EnsureUrlScheme(WideString& url);
