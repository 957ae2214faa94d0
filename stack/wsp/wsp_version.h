// WSP encoding versions as the encoding-version byte (major in the high nibble).
#pragma once

enum WspEncodingVersion : int {
  kWspEncoding12 = 18,
  kWspEncoding13 = 19,
  kWspEncoding14 = 20,
  kWspEncoding15 = 21,
};

inline bool IsWspEncodingVersion(int version) {
  return version >= kWspEncoding12 && version <= kWspEncoding15;
}
