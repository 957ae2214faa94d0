#include "wmlscript/vm/pool.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wsc {

void PoolRelease(Pool& pool) {
  for (void* block : pool.slots) std::free(block);
  if (pool.budget) pool.budget->memoryUsed -= pool.bytes;
  pool.bytes = 0;
  pool.slots.clear();
  pool.slots.shrink_to_fit();
  pool.freeSlots.clear();
  pool.index.clear();
}

bool PoolHolds(const Pool& pool, const void* block) {
  return block && pool.index.count(const_cast<void*>(block)) != 0;
}

size_t PoolBlockSize(const Pool& pool, const void* block) {
  if (!block) return 0;
  auto it = pool.index.find(const_cast<void*>(block));
  return it == pool.index.end() ? 0 : it->second.size;
}

void PoolUseBudget(Pool& pool, RunBudget* budget) {
  if (pool.budget) pool.budget->memoryUsed -= pool.bytes;
  pool.budget = budget;
  if (budget) budget->memoryUsed += pool.bytes;
}

size_t PoolRoom(const Pool& pool) {
  const RunBudget* budget = pool.budget;
  if (!budget) return SIZE_MAX;
  return budget->memoryUsed < budget->memoryLimit ? budget->memoryLimit - budget->memoryUsed : 0;
}

namespace {

// Room for one more entry, growing geometrically.
template <typename V>
void Room(V& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 16);
}

// A refusal marks the budget, so that the run stops even where a caller
// has no way to report it.
int Refuse(Pool& pool) {
  if (pool.budget) pool.budget->memoryExhausted = true;
  return 0;
}

// Whether the budget lets the pool grow by `grow` bytes; the bytes written count as work.
bool Admit(Pool& pool, size_t grow) {
  if (grow > PoolRoom(pool)) return false;
  ChargeBytes(pool.budget, grow);
  return true;
}

void Account(Pool& pool, size_t oldSize, size_t newSize) {
  pool.bytes = pool.bytes - oldSize + newSize;
  if (pool.budget) pool.budget->memoryUsed = pool.budget->memoryUsed - oldSize + newSize;
}

// The tables get their room before the block changes, so that nothing can
// fail once it has: a block is never left without its slot.
int Reallocate(Pool& pool, void** block, size_t size) {
  auto it = pool.index.find(*block);
  if (it == pool.index.end()) return 1;  // not ours: left alone
  PoolBlock entry = it->second;
  if (size == 0) {
    Room(pool.freeSlots);
    std::free(*block);
    pool.index.erase(it);
    pool.slots[entry.slot] = nullptr;
    pool.freeSlots.push_back(entry.slot);
    Account(pool, entry.size, 0);
    *block = nullptr;
    return 1;
  }
  if (size > entry.size && !Admit(pool, size - entry.size)) return Refuse(pool);
  void* grown = std::realloc(*block, size);
  if (!grown) return Refuse(pool);
  auto node = pool.index.extract(it);
  node.key() = grown;
  node.mapped().size = size;
  pool.index.insert(std::move(node));
  pool.slots[entry.slot] = grown;
  Account(pool, entry.size, size);
  *block = grown;
  return 1;
}

int Allocate(Pool& pool, void** block, size_t size) {
  if (!Admit(pool, size)) return Refuse(pool);
  if (pool.freeSlots.empty()) Room(pool.slots);
  void* fresh = std::calloc(1, size);
  if (!fresh) return Refuse(pool);
  try {
    pool.index.emplace(fresh, PoolBlock{0, size});
  } catch (const std::bad_alloc&) {
    std::free(fresh);
    return Refuse(pool);
  }
  uint32_t slot;
  if (!pool.freeSlots.empty()) {
    slot = pool.freeSlots.back();
    pool.freeSlots.pop_back();
    pool.slots[slot] = fresh;
  } else {
    slot = static_cast<uint32_t>(pool.slots.size());
    pool.slots.push_back(fresh);
  }
  pool.index[fresh].slot = slot;
  Account(pool, 0, size);
  *block = fresh;
  return 1;
}

}  // namespace

int PoolResize(Pool& pool, void** block, size_t size) {
  try {
    if (*block) return Reallocate(pool, block, size);
    if (size == 0) return 1;
    return Allocate(pool, block, size);
  } catch (const std::bad_alloc&) {
    return Refuse(pool);
  }
}

void PoolFree(Pool& pool, void** block) {
  if (!*block) return;
  if (PoolHolds(pool, *block)) {
    PoolResize(pool, block, 0);
  }
  *block = nullptr;
}

// ---- strings ----

size_t StrLen(const char* s) { return s ? std::strlen(s) : 0; }

int StrCopyN(Pool& pool, PStr& dst, const char* src, size_t len) {
  if (!src || len == 0) {
    PoolFreeBlock(pool, dst);
    return 1;
  }
  if (dst && src >= dst && src < dst + PoolBlockSize(pool, dst)) {
    // Source inside the destination: copy through a fresh block.
    PStr fresh = nullptr;
    if (!StrCopyN(pool, fresh, src, len)) return 0;
    PoolFreeBlock(pool, dst);
    dst = fresh;
    return 1;
  }
  if (!PoolResizeArray(pool, dst, len + 1)) return 0;
  std::memcpy(dst, src, len);
  dst[len] = 0;
  return 1;
}

int StrCopy(Pool& pool, PStr& dst, const char* src) { return StrCopyN(pool, dst, src, StrLen(src)); }

int StrAppendN(Pool& pool, PStr& dst, const char* src, size_t len) {
  if (!src || len == 0) return 1;
  size_t old = StrLen(dst);
  if (dst && src >= dst && src < dst + PoolBlockSize(pool, dst)) {
    PStr copy = nullptr;
    if (!StrCopyN(pool, copy, src, len)) return 0;
    int ok = StrAppendN(pool, dst, copy, len);
    PoolFreeBlock(pool, copy);
    return ok;
  }
  if (!PoolResizeArray(pool, dst, old + len + 1)) return 0;
  std::memcpy(dst + old, src, len);
  dst[old + len] = 0;
  return 1;
}

int StrAppend(Pool& pool, PStr& dst, const char* src) { return StrAppendN(pool, dst, src, StrLen(src)); }

int StrAppendChar(Pool& pool, PStr& dst, char c) { return StrAppendN(pool, dst, &c, 1); }

int StrSubstring(Pool& pool, PStr& dst, const char* src, size_t start, size_t end) {
  size_t len = StrLen(src);
  if (end > len) end = len;
  if (start >= end) {
    PoolFreeBlock(pool, dst);
    return 1;
  }
  return StrCopyN(pool, dst, src + start, end - start);
}

int StrTruncate(Pool& pool, PStr& s, size_t len) {
  if (len == 0) {
    PoolFreeBlock(pool, s);
    return 1;
  }
  if (len < StrLen(s)) s[len] = 0;
  return 1;
}

int StrSplit(Pool& pool, PStr& head, PStr& rest, const char* delim) {
  if (!rest || !delim || !*delim) return 0;
  const char* at = std::strstr(rest, delim);
  if (!at) return 0;
  if (!StrCopyN(pool, head, rest, static_cast<size_t>(at - rest))) return 0;
  PStr tail = nullptr;
  if (!StrCopy(pool, tail, at + std::strlen(delim))) return 0;
  PoolFreeBlock(pool, rest);
  rest = tail;
  return 1;
}

int StrTrim(Pool& pool, PStr& s) {
  size_t len = StrLen(s);
  size_t b = 0;
  while (b < len && IsTrimSpace(static_cast<unsigned char>(s[b]))) ++b;
  size_t e = len;
  while (e > b && IsTrimSpace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b == 0 && e == len) return 1;
  return StrSubstring(pool, s, s, b, e);
}

static int CaseCopy(Pool& pool, PStr& dst, const char* src, int (*map)(int)) {
  if (!StrCopy(pool, dst, src)) return 0;
  for (char* p = dst; p && *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) *p = static_cast<char>(map(c));
  }
  return 1;
}
int StrLower(Pool& pool, PStr& dst, const char* src) { return CaseCopy(pool, dst, src, ::tolower); }

char StrLastChar(const char* s) {
  size_t len = StrLen(s);
  return len ? s[len - 1] : 0;
}

int StrCompare(const char* a, const char* b) {
  bool ea = !a || !*a, eb = !b || !*b;
  if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
  return std::strcmp(a, b);
}

void TextBuilder::Append(const char* text, size_t length) {
  if (!m_ok || length == 0) return;
  size_t need = m_length + length + 1;
  if (need > m_capacity) {
    size_t capacity = need < 2 * m_capacity ? 2 * m_capacity : need;
    if (!PoolResizeArray(m_pool, m_text, capacity)) {
      m_ok = false;
      return;
    }
    m_capacity = capacity;
  }
  std::memcpy(m_text + m_length, text, length);
  m_length += length;
  m_text[m_length] = 0;
}

// ---- byte buffers ----

int BufSetSize(Pool& pool, ByteBuffer& b, uint32_t size) {
  if (!PoolResizeArray(pool, b.bytes, size)) return 0;
  if (size > b.size) std::memset(b.bytes + b.size, 0, size - b.size);
  b.size = size;
  return 1;
}

int BufSet(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size) {
  b.size = 0;
  return BufAppend(pool, b, bytes, size);
}

int BufAppend(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size) {
  if (size == 0) return 1;
  uint32_t old = b.size;
  if (!BufSetSize(pool, b, old + size)) return 0;
  std::memcpy(b.bytes + old, bytes, size);
  return 1;
}

void BufRelease(Pool& pool, ByteBuffer& b) {
  PoolFreeBlock(pool, b.bytes);
  b.size = 0;
}

}  // namespace wsc
