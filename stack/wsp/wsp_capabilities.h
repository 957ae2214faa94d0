// The capability set a WSP Connect proposes and a ConnectReply answers.
#pragma once

#include <cstdint>
#include <vector>

// Capability indexes (WSP capability identifier + 1).
enum WspCapabilityIndex : int {
  kCapClientSduSize = 1,
  kCapServerSduSize = 2,
  kCapProtocolOptions = 3,
  kCapMethodMor = 4,
  kCapPushMor = 5,
  kCapExtendedMethods = 6,
  kCapHeaderCodePages = 7,
  kCapAliases = 8,
  kCapClientMessageSize = 9,
  kCapServerMessageSize = 10,
};

// An entry of the extended-methods or header-code-pages list.
struct WspCapabilityEntry {
  uint8_t code;
  const char* name;  // NUL-terminated
};

// An entry of the aliases list.
struct WspAliasEntry {
  uint8_t bearerType;  // 255: none
  uint16_t port;       // network byte order; 0: none
  const uint8_t* address;
  uint32_t addressLength;
};

class WspCapabilities {
 public:
  WspCapabilities();

  // 0; 1 for an index that is not a number; 4 for a negative value.
  int SetNumber(int index, int32_t value);
  int GetNumber(int index, int32_t* value) const;

  // Lists: kCapExtendedMethods and kCapHeaderCodePages take
  // WspCapabilityEntry, kCapAliases WspAliasEntry; size in bytes. 1 for
  // another index.
  int SetList(int index, const void* entries, uint32_t size);
  // Fills as many entries as fit in *size bytes and stores the bytes needed.
  // 18 when the array was too small, 1 for another index, else 0. Names and
  // addresses stay valid until the list changes.
  int GetList(int index, void* entries, uint32_t* size);

  // Rebuilds the capability block of a Connect: only values that differ from
  // their defaults and lists that are not empty.
  const std::vector<uint8_t>& Encode();
  // Takes over a ConnectReply's capability block. 0, or 1 when it is
  // malformed (what was decoded before stays).
  int Decode(const uint8_t* block, uint32_t length);

 private:
  std::vector<uint8_t>* ListFor(int index);

  std::vector<uint8_t> encoded_;
  std::vector<uint8_t> extendedMethods_;
  bool extendedMethodsNamed_ = false;
  std::vector<uint8_t> headerCodePages_;
  bool headerCodePagesNamed_ = false;
  std::vector<uint8_t> aliases_;
  int32_t numbers_[10];
};
