/*
 * Holds a set of WSP capabilities and converts it to and from the capability block of a PDU.
 * Numbers live in one array, while the three lists are kept as the octets that go on the wire, so
 * Encode copies them and GetList parses them into entries when asked. A flag for each of the two
 * code lists records whether its octets include names, as SetList writes them, or bare codes, as
 * Decode takes them over.
 */
#include "stack/wsp/wsp_capabilities.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"
#include "stack/wsp/uintvar.h"

namespace {

// Addressed by index - 1, like numbers_. The three zeros at positions 5 to 7 belong to the list
// indexes and only keep the places aligned.
constexpr int32_t kDefaults[10] = {1400, 1400, 0, 1, 1, 0, 0, 0, 1400, 1400};
constexpr uint8_t kNoBearer = 255;
// The two flags share the type octet with the address length, which has the low six bits and so
// ends at 63.
constexpr uint8_t kAliasHasBearer = 0x80;
constexpr uint8_t kAliasHasPort = 0x40;
constexpr uint32_t kMaxAliasAddress = 0x3F;
constexpr int kCodeUnknownIndex = 1;
constexpr int kCodeNegative = 4;
constexpr int kCodeTooSmall = 18;

// This check guards numbers_[index - 1] wherever the index comes from a caller or a received
// block.
bool IsNumberIndex(int index) {
  return (index >= kCapClientSduSize && index <= kCapPushMor) || index == kCapClientMessageSize ||
         index == kCapServerMessageSize;
}
// These numbers are written as uintvars; the other number capabilities take a single plain octet.
bool IsUintvarIndex(int index) {
  return index == kCapClientSduSize || index == kCapServerSduSize ||
         index == kCapClientMessageSize || index == kCapServerMessageSize;
}

void PutUintvar(std::vector<uint8_t>* out, uint64_t value) {
  uint8_t bytes[ByteWriter::kMaxUintvarOctets];
  ByteWriter writer(bytes);
  writer.Uintvar(value, kUintvarOctets);
  out->insert(out->end(), bytes, bytes + writer.Written());
}

// Fills the caller's array as far as it goes; the needed size is always stored.
template <typename Entry>
int Hand(const std::vector<Entry>& entries, void* out, uint32_t* size) {
  // Read before *size is overwritten with the need.
  uint32_t capacity = *size;
  uint32_t need = static_cast<uint32_t>(entries.size() * sizeof(Entry));
  // Whole entries only. With two entries and room for one and a half, one is copied and the result
  // is 18.
  size_t fit = std::min<size_t>(entries.size(), capacity / sizeof(Entry));
  // A null array is allowed, so a caller can ask for the needed size first.
  if (out && fit) std::memcpy(out, entries.data(), fit * sizeof(Entry));
  *size = need;
  return need > capacity ? kCodeTooSmall : 0;
}

}  // namespace

WspCapabilities::WspCapabilities() { std::copy(std::begin(kDefaults), std::end(kDefaults), numbers_); }

int WspCapabilities::SetNumber(int index, int32_t value) {
  if (!IsNumberIndex(index)) return kCodeUnknownIndex;
  if (value < 0) return kCodeNegative;
  numbers_[index - 1] = value;
  return 0;
}

int WspCapabilities::GetNumber(int index, int32_t* value) const {
  if (!IsNumberIndex(index) || !value) return kCodeUnknownIndex;
  *value = numbers_[index - 1];
  return 0;
}

// Null for an index that is not a list, which SetList, GetList and Decode use as their index
// check.
std::vector<uint8_t>* WspCapabilities::ListFor(int index) {
  switch (index) {
    case kCapExtendedMethods: return &extendedMethods_;
    case kCapHeaderCodePages: return &headerCodePages_;
    case kCapAliases: return &aliases_;
    default: return nullptr;
  }
}

int WspCapabilities::SetList(int index, const void* entries, uint32_t size) {
  std::vector<uint8_t>* list = ListFor(index);
  if (!list) return kCodeUnknownIndex;
  // The new entries replace the old ones. With null entries the loops below do not run and the
  // list stays empty.
  list->clear();
  if (index == kCapAliases) {
    const auto* alias = static_cast<const WspAliasEntry*>(entries);
    for (uint32_t i = 0; entries && i < size / sizeof(WspAliasEntry); ++i, ++alias) {
      // A null address counts as length 0, and a longer one is cut to 63 octets so that it cannot
      // spill into the flag bits.
      uint32_t length = std::min(alias->address ? alias->addressLength : 0, kMaxAliasAddress);
      uint8_t type = static_cast<uint8_t>(length);
      if (alias->bearerType != kNoBearer) type |= kAliasHasBearer;
      if (alias->port != 0) type |= kAliasHasPort;
      list->push_back(type);
      if (type & kAliasHasBearer) list->push_back(alias->bearerType);
      if (type & kAliasHasPort) {
        const auto* port = reinterpret_cast<const uint8_t*>(&alias->port);  // network order as held
        list->insert(list->end(), port, port + 2);
      }
      if (length) list->insert(list->end(), alias->address, alias->address + length);
    }
    return 0;
  }
  const auto* entry = static_cast<const WspCapabilityEntry*>(entries);
  for (uint32_t i = 0; entries && i < size / sizeof(WspCapabilityEntry); ++i, ++entry) {
    list->push_back(entry->code);
    // A null name is stored like an empty one, as just the closing 0.
    if (entry->name) list->insert(list->end(), entry->name, entry->name + std::strlen(entry->name));
    list->push_back(0);
  }
  (index == kCapExtendedMethods ? extendedMethodsNamed_ : headerCodePagesNamed_) = true;
  return 0;
}

int WspCapabilities::GetList(int index, void* entries, uint32_t* size) {
  std::vector<uint8_t>* list = ListFor(index);
  if (!list || !size) return kCodeUnknownIndex;
  ByteReader in(list->data(), list->size());
  if (index == kCapAliases) {
    std::vector<WspAliasEntry> decoded;
    while (!in.AtEnd()) {
      // Dereferenced without a check because AtEnd was tested just before.
      const uint8_t type = *in.Byte();
      // The values for "none" stand unless the type octet announces a bearer or a port.
      WspAliasEntry alias = {kNoBearer, 0, nullptr, type & kMaxAliasAddress};
      if (type & kAliasHasBearer) alias.bearerType = in.Byte().value_or(kNoBearer);
      if (type & kAliasHasPort) {
        if (const auto port = in.Bytes(2)) std::memcpy(&alias.port, port->data(), 2);  // network order as held
      }
      const auto address = in.Bytes(alias.addressLength);
      if (!address) break;  // truncated
      // Points into aliases_ itself, so a later SetList or Decode makes it stale.
      alias.address = address->data();
      decoded.push_back(alias);
    }
    return Hand(decoded, entries, size);
  }
  // The same octets mean different things: 0x50 0x51 from Decode are two codes, but read as named
  // they would be code 0x50 and a name with no end.
  bool named = index == kCapExtendedMethods ? extendedMethodsNamed_ : headerCodePagesNamed_;
  std::vector<WspCapabilityEntry> decoded;
  while (!in.AtEnd()) {
    WspCapabilityEntry entry = {*in.Byte(), ""};
    if (named) {
      // SetList ends every name with a 0 byte.
      const auto name = in.UpTo(0);
      if (!name) break;
      entry.name = reinterpret_cast<const char*>(name->data());
    }
    decoded.push_back(entry);
  }
  return Hand(decoded, entries, size);
}

const std::vector<uint8_t>& WspCapabilities::Encode() {
  encoded_.clear();
  for (int index = 1; index <= 10; ++index) {
    // The identifier is one less than the index, with the high bit set: aliases, index 8, become
    // 0x87.
    uint8_t identifier = static_cast<uint8_t>(0x80 | (index - 1));
    if (IsNumberIndex(index)) {
      int32_t value = numbers_[index - 1];
      if (value == kDefaults[index - 1]) continue;
      if (IsUintvarIndex(index)) {
        // The length counts the identifier as well as the value: 4096 takes two octets, so the
        // length is 3.
        PutUintvar(&encoded_, ByteWriter::UintvarSize(static_cast<uint32_t>(value)) + 1);
        encoded_.push_back(identifier);
        PutUintvar(&encoded_, static_cast<uint32_t>(value));
      } else {
        encoded_.push_back(2);
        encoded_.push_back(identifier);
        encoded_.push_back(static_cast<uint8_t>(value));
      }
      continue;
    }
    // Of 1 to 10 only the list indexes get here, so ListFor does not return null.
    const std::vector<uint8_t>& list = *ListFor(index);
    if (list.empty()) continue;
    PutUintvar(&encoded_, list.size() + 1);
    encoded_.push_back(identifier);
    encoded_.insert(encoded_.end(), list.begin(), list.end());
  }
  return encoded_;
}

int WspCapabilities::Decode(const uint8_t* block, uint32_t length) {
  // Lists and their name flags are reset before anything is read, so they are empty even if the
  // block is malformed. Numbers are not reset: those the block leaves out keep their values.
  extendedMethods_.clear();
  headerCodePages_.clear();
  aliases_.clear();
  extendedMethodsNamed_ = false;
  headerCodePagesNamed_ = false;
  ByteReader in(block, length);
  while (!in.AtEnd()) {
    const auto capabilityLength = in.Uintvar(kUintvarOctets);
    const auto capability = capabilityLength ? in.Bytes(*capabilityLength) : std::nullopt;
    // Covers both a length that does not end and one that reaches past the block.
    if (!capability) return 1;
    if (capability->empty()) continue;
    ByteReader value(*capability);
    // Gives 1 to 128, so an unknown identifier such as 0x9F becomes 32. It matches no branch below
    // and is skipped.
    const int index = (*value.Byte() & 0x7F) + 1;
    if (value.AtEnd()) {
      if (IsNumberIndex(index)) numbers_[index - 1] = 0;
      continue;
    }
    if (IsUintvarIndex(index)) {
      const auto number = value.Uintvar(kUintvarOctets);
      if (!number) return 1;
      // Limited to INT32_MAX so that a large uintvar does not turn negative.
      numbers_[index - 1] = static_cast<int32_t>(std::min<uint64_t>(*number, INT32_MAX));
    } else if (IsNumberIndex(index)) {
      numbers_[index - 1] = *value.Peek();
    } else if (std::vector<uint8_t>* list = ListFor(index)) {
      // Appends, so a list capability that occurs twice in the block ends up as one longer list.
      const ByteSpan rest = value.Rest();
      list->insert(list->end(), rest.begin(), rest.end());
    }
  }
  return 0;
}
