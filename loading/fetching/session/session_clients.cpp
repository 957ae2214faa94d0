/*
 * Counts the callbacks using each session, under one mutex for the whole table. Use raises the
 * count when it finds a live entry and lowers it when destroyed. Unregister marks the entry
 * closing, then polls until the count is zero, so a thread that holds a Use of the same client
 * must not call it.
 */
#include "loading/fetching/session/session_clients.h"

#include <map>

#include "platform/sys/threads.h"
#include "stack/sys/threads.h"

namespace session_clients {
namespace {

struct Entry {
  StackSession* session = nullptr;
  int users = 0;
  bool closing = false;
};

struct Table {
  Table() { MutexInit(&lock); }
  Mutex lock{};
  std::map<std::uint32_t, Entry> entries;
  std::uint32_t next = 1;
};

Table& Clients() {
  static Table table;
  return table;
}

}  // namespace

std::uint32_t Register(StackSession* session) {
  Table& table = Clients();
  ScopedLock hold(&table.lock);
  std::uint32_t client = table.next++;
  // Zero is skipped on wrap-around: 1 follows 0xFFFFFFFF.
  if (table.next == 0) table.next = 1;
  table.entries[client].session = session;
  return client;
}

void Unregister(std::uint32_t client) {
  Table& table = Clients();
  for (;;) {
    {
      ScopedLock hold(&table.lock);
      auto it = table.entries.find(client);
      if (it == table.entries.end()) return;
      // From here Use finds no session, so the count can only fall.
      it->second.closing = true;
      if (it->second.users == 0) {
        table.entries.erase(it);
        return;
      }
    }
    // Sleeps with the lock released, as ~Use needs it to lower the count.
    Sleep(1);
  }
}

Use::Use(std::uint32_t client) : client_(client), session_(nullptr) {
  Table& table = Clients();
  ScopedLock hold(&table.lock);
  auto it = table.entries.find(client);
  if (it == table.entries.end() || it->second.closing) return;
  ++it->second.users;
  session_ = it->second.session;
}

Use::~Use() {
  if (session_ == nullptr) return;
  Table& table = Clients();
  ScopedLock hold(&table.lock);
  auto it = table.entries.find(client_);
  if (it != table.entries.end()) --it->second.users;
}

}  // namespace session_clients
