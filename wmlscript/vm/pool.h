// The engine's memory pool and the containers built on it. Every block the
// interpreter or compiler takes comes from its pool, so releasing the pool
// frees whatever a run or compilation left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace wsc {

// What one run may spend, shared by the pools of every interpreter the run
// starts. Work counts instructions and the bytes of text a run copies or
// consumes, so that no loop over long texts outlasts the budget either.
struct RunBudget {
  static constexpr size_t kBytesPerWork = 64;
  uint64_t workLeft = UINT64_MAX;
  size_t memoryLimit = SIZE_MAX;
  size_t memoryUsed = 0;
  // Set when an allocation was refused (the limit or the system); the run
  // stops after the instruction that asked.
  bool memoryExhausted = false;
  // Set when the host stopped the run (the user's Stop or the program
  // ending); the run stops after the instruction under way.
  bool stopped = false;
};

// Takes `units` of work; the budget ends at 0.
inline void ChargeWork(RunBudget* budget, uint64_t units) {
  if (budget) budget->workLeft = units >= budget->workLeft ? 0 : budget->workLeft - units;
}
inline void ChargeBytes(RunBudget* budget, size_t bytes) { ChargeWork(budget, bytes / RunBudget::kBytesPerWork); }

struct PoolBlock {
  uint32_t slot;
  size_t size;
};

struct Pool {
  std::vector<void*> slots;                    // nullptr = empty slot
  std::vector<uint32_t> freeSlots;             // indices of empty slots
  std::unordered_map<void*, PoolBlock> index;  // block -> slot, so a stale pointer is never dereferenced
  size_t bytes = 0;                            // held in live blocks
  RunBudget* budget = nullptr;                 // charged for every block, when set
};

void PoolRelease(Pool& pool);
// The bytes the pool's budget still lets it take (no limit without one).
size_t PoolRoom(const Pool& pool);
// Allocates (zero-filled), reallocates or (size 0) frees `*block`; 0 when memory
// is exhausted or the budget refuses it.
int PoolResize(Pool& pool, void** block, size_t size);
void PoolFree(Pool& pool, void** block);
bool PoolHolds(const Pool& pool, const void* block);
// Size of a block the pool holds, else 0.
size_t PoolBlockSize(const Pool& pool, const void* block);
// Moves the pool's blocks from the budget it has to `budget` (null: none).
void PoolUseBudget(Pool& pool, RunBudget* budget);

template <typename T>
int PoolResizeArray(Pool& pool, T*& block, size_t count) {
  void* p = block;
  int ok = PoolResize(pool, &p, count * sizeof(T));
  block = static_cast<T*>(p);
  return ok;
}
template <typename T>
void PoolFreeBlock(Pool& pool, T*& block) {
  void* p = block;
  PoolFree(pool, &p);
  block = static_cast<T*>(p);
}

// Pool strings: NUL-terminated; the empty string is always nullptr.
using PStr = char*;
size_t StrLen(const char* s);
int StrCopy(Pool& pool, PStr& dst, const char* src);
int StrCopyN(Pool& pool, PStr& dst, const char* src, size_t len);
int StrAppendChar(Pool& pool, PStr& dst, char c);
int StrAppend(Pool& pool, PStr& dst, const char* src);
int StrAppendN(Pool& pool, PStr& dst, const char* src, size_t len);
int StrSubstring(Pool& pool, PStr& dst, const char* src, size_t start, size_t end);
int StrTruncate(Pool& pool, PStr& s, size_t len);
// Head gets the text before the first `delim`; `rest` keeps what follows it. 0 when absent.
int StrSplit(Pool& pool, PStr& head, PStr& rest, const char* delim);
int StrTrim(Pool& pool, PStr& s);
int StrLower(Pool& pool, PStr& dst, const char* src);  // ASCII letters only
char StrLastChar(const char* s);
int StrCompare(const char* a, const char* b);  // empty sorts first
inline bool IsTrimSpace(unsigned char c) { return c <= ' '; }

// Builds a pool string piece by piece in linear time; after a refused
// allocation it stays failed and appends nothing more.
class TextBuilder {
 public:
  explicit TextBuilder(Pool& pool) : m_pool(pool) {}
  ~TextBuilder() { PoolFreeBlock(m_pool, m_text); }
  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;
  void Append(const char* text, size_t length);
  void Append(char c) { Append(&c, 1); }
  bool Ok() const { return m_ok; }
  const char* Text() const { return m_text; }
  size_t Length() const { return m_length; }

 private:
  Pool& m_pool;
  PStr m_text = nullptr;
  size_t m_length = 0;
  size_t m_capacity = 0;
  bool m_ok = true;
};

struct ByteBuffer {
  uint32_t size = 0;
  uint8_t* bytes = nullptr;
};
int BufSetSize(Pool& pool, ByteBuffer& b, uint32_t size);
int BufSet(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size);
int BufAppend(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size);
void BufRelease(Pool& pool, ByteBuffer& b);

}  // namespace wsc
