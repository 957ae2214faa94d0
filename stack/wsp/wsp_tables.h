// The WSP well-known value tables shared by the header encoder and decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/text/ascii_no_case.h"

// A name with its WSP code.
struct WspCode {
  std::string_view name;
  uint32_t code;
};

enum class WspParamType : uint8_t {
  kQuality,
  kCharset,
  kVersion,
  kInteger,
  kShortInteger,  // encoded as an integer, decoded from a Short-integer
  kText,
  kFieldName,
  kContentType,
  kNoValue,
  kDate,
};

struct WspParam {
  std::string_view name;
  uint8_t code;
  WspParamType type;
};

// How the encoder writes a well-known field's value from its text; kNone
// sends the whole header as two Text-strings.
enum class WspFieldEncoder : uint8_t {
  kNone,
  kAccept,
  kAcceptCharset,
  kAcceptEncoding,
  kAcceptLanguage,
  kAllow,
  kCredentials,
  kCacheControl,
  kConnection,
  kContentEncoding,
  kContentLanguage,
  kInteger,
  kText,
  kContentMd5,
  kContentRange,
  kContentType,
  kDate,
  kIfRange,
  kPragma,
  kRange,
  kTransferEncoding,
  kApplicationId,
  kAcceptApplication,
  kProfileDiff,
  kExpect,
  kContentId,
};

// How the decoder writes a well-known field's value as text; kNone makes
// the field a fault.
enum class WspFieldDecoder : uint8_t {
  kNone,
  kAcceptRanges,
  kInteger,
  kAllow,
  kCacheControl,
  kConnection,
  kContentEncoding,
  kContentLanguage,
  kText,
  kContentMd5,
  kContentRange,
  kContentType,
  kDate,
  kPragma,
  kChallenge,
  kRetryAfter,
  kTransferEncoding,
  kVary,
  kWarning,
  kContentDisposition,
  kApplicationId,
  kAcceptApplication,
  kPushFlag,
  kProfileDiff,
  kProfileWarning,
  kContentId,
  kSetCookie,
  kEncodingVersion,
  kSecurity,
};

// A well-known header field as an encoding version knows it.
struct WspField {
  std::string_view name;
  uint32_t code;
  WspFieldEncoder encoder;
  WspFieldDecoder decoder;
};

// The four tables an encoding version selects, in search order.
struct WspVersionTables {
  std::span<const WspField> fields;
  std::span<const WspCode> contentTypes;
  std::span<const WspParam> params;
  std::span<const WspParam> relatedParams;  // with application/vnd.wap.multipart.related
};

constexpr uint32_t kWspMultipartRelated = 0x33;

// Null for a version outside kWspEncoding12..kWspEncoding15.
const WspVersionTables* WspTablesFor(int version);

// Version-independent tables.
std::span<const WspCode> WspRegisteredContentTypes();  // 0x0201..0x020C, matched with case
std::span<const WspCode> WspCharsets();
std::span<const WspCode> WspLanguages();
std::span<const WspCode> WspContentEncodings();
std::span<const WspCode> WspMethods();
std::span<const WspCode> WspCacheDirectives();

// First entry whose name matches without regard to case; null when none.
const WspCode* FindWspName(std::span<const WspCode> table, std::string_view name);
// The same, matched with case.
const WspCode* FindWspNameExact(std::span<const WspCode> table, std::string_view name);
// First entry with this code; null when none.
const WspCode* FindWspCode(std::span<const WspCode> table, uint32_t code);
// Fields: the first by name (without regard to case), or by code.
const WspField* FindWspField(std::span<const WspField> table, std::string_view name);
const WspField* FindWspFieldCode(std::span<const WspField> table, uint32_t code);
const WspParam* FindWspParam(std::span<const WspParam> table, std::string_view name);
const WspParam* FindWspParamCode(std::span<const WspParam> table, uint32_t code);

