// The charset name <-> Windows code page maps, filled once from one table.
#pragma once

#include <map>
#include <string>

#include "base/text/ascii_no_case.h"
#include "platform/sys/win_types.h"

class CharsetMaps {
 public:
  // Charset names compare byte-wise without regard to ASCII case.
  using NameToCodePage = std::map<std::string, UINT, NoCaseAsciiLess>;
  using CodePageToName = std::map<UINT, std::string>;

  // The maps, filled on the first call (safe when several threads make it).
  static const CharsetMaps& Instance();

  // 0 for a name that is not in the table.
  UINT CodePageOf(const std::string& name) const;
  // Null for a code page that is not in the table.
  const char* NameOf(UINT codePage) const;

  const NameToCodePage& ByName() const { return byName_; }
  const CodePageToName& ByCodePage() const { return byCodePage_; }

 private:
  CharsetMaps();

  NameToCodePage byName_;
  CodePageToName byCodePage_;
};
