// The WSP well-known value tables shared by the header encoder and decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

// The four tables an encoding version selects, in search order.
struct WspVersionTables {
  std::span<const WspCode> fields;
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
const WspParam* FindWspParam(std::span<const WspParam> table, std::string_view name);
const WspParam* FindWspParamCode(std::span<const WspParam> table, uint32_t code);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
