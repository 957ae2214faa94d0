#include "wmlscript/vm/pool.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace wsc {

void PoolRelease(Pool& pool) {
  for (void* block : pool.slots) std::free(block);
  pool.slots.clear();
  pool.slots.shrink_to_fit();
  pool.freeSlots.clear();
  pool.index.clear();
}

bool PoolHolds(const Pool& pool, const void* block) {
  return block && pool.index.count(const_cast<void*>(block)) != 0;
}

int PoolResize(Pool& pool, void** block, size_t size) {
  if (*block) {
    auto it = pool.index.find(*block);
    if (it == pool.index.end()) return 1;  // not ours: left alone
    uint32_t slot = it->second;
    if (size == 0) {
      std::free(*block);
      pool.index.erase(it);
      pool.slots[slot] = nullptr;
      pool.freeSlots.push_back(slot);
      *block = nullptr;
      return 1;
    }
    void* grown = std::realloc(*block, size);
    if (!grown) return 0;
    if (grown != *block) {
      pool.index.erase(it);
      pool.index.emplace(grown, slot);
      pool.slots[slot] = grown;
    }
    *block = grown;
    return 1;
  }
  if (size == 0) return 1;
  void* fresh = std::calloc(1, size);
  if (!fresh) return 0;
  uint32_t slot;
  if (!pool.freeSlots.empty()) {
    slot = pool.freeSlots.back();
    pool.freeSlots.pop_back();
    pool.slots[slot] = fresh;
  } else {
    slot = static_cast<uint32_t>(pool.slots.size());
    pool.slots.push_back(fresh);
  }
  pool.index.emplace(fresh, slot);
  *block = fresh;
  return 1;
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
  if (dst && src >= dst && src <= dst + std::strlen(dst)) {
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
  if (dst && src >= dst && src <= dst + old) {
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
