// Token tables and public identifiers of the WBXML document types we decode.
#pragma once

#include <cstdint>
#include <string_view>

// An attribute-start or attribute-value entry: `text` is written as is
// (for starts: name="prefix); `marker` names how an OPAQUE value that follows
// is to be read ("%Datetime"), or is empty.
struct WbxmlAttrEntry {
  std::string_view text;
  std::string_view marker;
};

// Code page 0 of one document type. Missing entries are empty.
struct WbxmlTokenTables {
  const std::string_view* tags;           // 64, by the tag token's low six bits
  const WbxmlAttrEntry* attributeStarts;  // 128, by token 0x00..0x7F
  const WbxmlAttrEntry* attributeValues;  // 128, by token - 0x80
};

struct WbxmlPublicId {
  uint32_t code;
  std::string_view text;
  const WbxmlTokenTables* tables;  // null: header accepted, no token has a name
  // WML: its text holds variables, so a literal "$" is written "$$", the
  // escape its deck parser undoes. Other types take "$" as it is.
  bool variables = false;
};

// The entry for a public identifier code; null when the code is not supported.
const WbxmlPublicId* FindWbxmlPublicId(uint32_t code);
// The entry whose identifier text is `text` (for identifiers given in the
// string table); null when none.
const WbxmlPublicId* FindWbxmlPublicIdByText(std::string_view text);
