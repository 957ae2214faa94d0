/*
 * Packs an element's attributes into one heap block, a header followed by variable-length records.
 * Append writes a record at the used offset and then stores the updated header; iterators step
 * from record to record by the stored lengths until they reach that offset. Iterators and the
 * views they yield point into the block, so they hold only until an Append has to grow it.
 */
#include "markup/tree/attribute_list.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Both byte counts include this header, and used never exceeds held.
struct Header {
  std::uint32_t count;
  std::uint32_t used;
  std::uint32_t held;
};
// Records follow one another unaligned: their fields are copied out.
struct RecordHead {
  std::uint16_t id;
  std::uint32_t length;
};
constexpr std::size_t kHeaderSize = sizeof(Header);
// The sum of the fields, 6 bytes, and not sizeof(RecordHead), which would count padding.
constexpr std::size_t kRecordHeadSize = sizeof(std::uint16_t) + sizeof(std::uint32_t);

Header ReadHeader(const char* block) {
  Header header;
  std::memcpy(&header, block, sizeof header);
  return header;
}

RecordHead ReadRecordHead(const char* at) {
  RecordHead head;
  std::memcpy(&head.id, at, sizeof head.id);
  std::memcpy(&head.length, at + sizeof head.id, sizeof head.length);
  return head;
}

}  // namespace

ElementAttribute AttributeList::Iterator::operator*() const {
  const RecordHead head = ReadRecordHead(m_at);
  return {static_cast<AttributeId>(head.id), std::string_view(m_at + kRecordHeadSize, head.length)};
}

AttributeList::Iterator& AttributeList::Iterator::operator++() {
  // The extra 1 steps over the zero byte: a record for "main" takes 6 + 4 + 1 = 11 bytes.
  m_at += kRecordHeadSize + ReadRecordHead(m_at).length + 1;
  return *this;
}

AttributeList::~AttributeList() { ::operator delete(m_block); }

void AttributeList::Append(AttributeId id, std::string_view value) {
  // With held at 0, the first Append is certain to allocate.
  Header header = m_block != nullptr ? ReadHeader(m_block) : Header{0, kHeaderSize, 0};
  const std::size_t record = kRecordHeadSize + value.size() + 1;
  const std::size_t needed = std::size_t{header.used} + record;
  if (needed > UINT32_MAX) throw std::bad_alloc();
  // With two 11-byte records, the first needs 12 + 11 = 23 bytes and gets 23; the second needs 34
  // and gets 46, which leaves room for a third.
  if (needed > header.held) {
    // The first attribute takes exactly its room; more grow the block by
    // doubling, so that an element with thousands of them costs no more
    // than linear time.
    const std::size_t held = m_block == nullptr ? needed : std::max<std::size_t>(needed, std::size_t{header.held} * 2);
    // Doubling may pass what the 32-bit field can hold; needed was checked above, so the cut still
    // leaves enough room.
    const std::size_t kept = std::min<std::size_t>(held, UINT32_MAX);
    // Allocated before the old block is freed, so a throw leaves the list as it was.
    auto* block = static_cast<char*>(::operator new(kept));
    if (m_block != nullptr) std::memcpy(block, m_block, header.used);
    ::operator delete(m_block);
    m_block = block;
    header.held = static_cast<std::uint32_t>(kept);
  }
  char* at = m_block + header.used;
  const auto shortId = static_cast<std::uint16_t>(id);
  const auto length = static_cast<std::uint32_t>(value.size());
  std::memcpy(at, &shortId, sizeof shortId);
  std::memcpy(at + sizeof shortId, &length, sizeof length);
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!value.empty()) std::memcpy(at + kRecordHeadSize, value.data(), value.size());
  at[kRecordHeadSize + value.size()] = '\0';
  ++header.count;
  header.used = static_cast<std::uint32_t>(needed);
  std::memcpy(m_block, &header, sizeof header);
}

AttributeList::Iterator AttributeList::begin() const {
  return Iterator(m_block != nullptr ? m_block + kHeaderSize : nullptr);
}

AttributeList::Iterator AttributeList::end() const {
  return Iterator(m_block != nullptr ? m_block + ReadHeader(m_block).used : nullptr);
}

std::size_t AttributeList::size() const { return m_block != nullptr ? ReadHeader(m_block).count : 0; }
