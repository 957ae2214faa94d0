/*
 * Maps MIB enum numbers to code pages, and code pages to one-byte charset values, by scanning two
 * small constant tables from the top until a row matches.
 */
#include <cstdint>

#include "base/text/text_conversion.h"

namespace {

struct MibEnumRow {
  std::int32_t mibEnum;
  UINT codePage;
};

constexpr MibEnumRow kMibEnums[] = {
    {3, 20127},    {4, 28591},    {5, 28592},    {6, 28593},    {7, 28594},    {8, 28595},
    {9, 28596},    {10, 28597},   {11, 28598},   {12, 28599},   {17, 932},     {106, 65001},
    {111, 28605},  {2026, 950},   {2084, 20866}, {2088, 21866}, {2250, 1250},  {2251, 1251},
    {2252, 1252},  {2253, 1253},  {2254, 1254},  {2255, 1255},  {2256, 1256},  {2257, 1257},
};

struct CharsetRow {
  UINT first;
  UINT last;
  BYTE charset;
};

// Both ends of a range count, so 10000 to 10099 all give 77, while the other rows hold a single
// code page. No ranges overlap, so row order does not affect the result.
constexpr CharsetRow kCharsets[] = {
    {1252, 1252, 0},     {932, 932, 128},     {949, 949, 129},     {1361, 1361, 130},
    {936, 936, 134},     {52936, 52936, 134}, {950, 950, 136},     {1253, 1253, 161},
    {1254, 1254, 162},   {1255, 1255, 177},   {1256, 1256, 178},   {1257, 1257, 186},
    {866, 866, 204},     {1251, 1251, 204},   {20866, 20866, 204}, {21866, 21866, 204},
    {874, 874, 222},     {1250, 1250, 238},   {10000, 10099, 77},
};

constexpr BYTE kDefaultCharset = 1;

}  // namespace

UINT MibEnumToCodePage(std::int32_t mibEnum) {
  for (const MibEnumRow& row : kMibEnums) {
    if (row.mibEnum == mibEnum) return row.codePage;
  }
  return 0;
}

BYTE CodePageToCharset(UINT codePage) {
  for (const CharsetRow& row : kCharsets) {
    if (codePage >= row.first && codePage <= row.last) return row.charset;
  }
  // Reached for a code page outside every range: 65001, for example, gives 1.
  return kDefaultCharset;
}
