// Movable memory blocks and the program's clipboard.
#include "platform/ui/clipboard.h"

#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/sys/kernel_object.h"
#include "platform/sys/threads.h"
#include "platform/ui/windows.h"

namespace {

// Largest block GlobalAlloc hands out.
constexpr std::size_t kMaxBlock = std::size_t(1) << 30;

class MemoryBlock : public platform::KernelObject {
 public:
  std::vector<BYTE> bytes;
  int locks = 0;
};

std::shared_ptr<MemoryBlock> Block(HGLOBAL memory) { return platform::LookupHandleAs<MemoryBlock>(memory); }

struct Clipboard {
  std::mutex lock;
  DWORD openBy = 0;  // thread id, 0 when closed
  std::map<UINT, HGLOBAL> data;
};

Clipboard& TheClipboard() {
  static auto* clipboard = new Clipboard;
  return *clipboard;
}

void FreeAll(Clipboard& c) {
  for (auto& [format, memory] : c.data) platform::ReleaseHandle(memory);
  c.data.clear();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  if (bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto block = std::make_shared<MemoryBlock>();
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return platform::RegisterHandle(block);
}

LPVOID GlobalLock(HGLOBAL memory) {
  auto block = Block(memory);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++block->locks;
  return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  auto block = Block(memory);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0;
}

std::size_t GlobalSize(HGLOBAL memory) {
  auto block = Block(memory);
  return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!Block(memory) || !platform::ReleaseHandle(memory)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  return nullptr;
}

BOOL OpenClipboard(HWND /*owner*/) {
  Clipboard& c = TheClipboard();
  std::lock_guard guard(c.lock);
  const DWORD self = GetCurrentThreadId();
  if (c.openBy && c.openBy != self) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.openBy = self;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard guard(c.lock);
  if (c.openBy != GetCurrentThreadId()) return FALSE;
  c.openBy = 0;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard guard(c.lock);
  if (c.openBy != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  FreeAll(c);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = TheClipboard();
  std::lock_guard guard(c.lock);
  if (c.openBy != GetCurrentThreadId() || !Block(data)) {
    SetLastError(c.openBy != GetCurrentThreadId() ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second != data) platform::ReleaseHandle(it->second);
  c.data[format] = data;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard guard(c.lock);
  if (c.openBy != GetCurrentThreadId()) return nullptr;
  auto it = c.data.find(format);
  return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard guard(c.lock);
  return c.data.count(format) ? TRUE : FALSE;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !name[0]) return 0;
  // One table with registered messages, as on the device: a name has one number.
  return RegisterWindowMessageW(name);
}
