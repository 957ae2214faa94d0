#include "stack/whttp/host_resolver.h"

#include <cstring>
#include <new>

#include "stack/sys/sockets.h"
#include "stack/sys/threads.h"

// What the look-up threads and the resolver share; the last one to let go frees it.
struct HostResolver::Shared {
  Shared() { MutexInit(&lock); }
  ~Shared() { MutexDestroy(&lock); }

  Mutex lock{};
  bool open = true;
  SOCKET wake = INVALID_SOCKET;
  std::vector<Answer> answers;
};

namespace {

struct LookupJob {
  std::shared_ptr<void> keep;  // the Shared record, alive while the thread runs
  HostResolver::Lookup lookup;
  HostResolver::Answer answer;
  std::string host;
};

}  // namespace

HostResolver::HostResolver(SOCKET wake, Lookup lookup)
    : m_shared(std::make_shared<Shared>()), m_lookup(lookup != nullptr ? lookup : &ResolveHost) {
  m_shared->wake = wake;
}

HostResolver::~HostResolver() { Close(); }

void HostResolver::Close() {
  ScopedLock hold(&m_shared->lock);
  m_shared->open = false;
  m_shared->wake = INVALID_SOCKET;
  m_shared->answers.clear();
}

bool HostResolver::Start(std::int32_t id, const std::string& host) {
  auto* lookup = new (std::nothrow) LookupJob{m_shared, m_lookup, Answer{id, 0, {}}, host};
  if (lookup == nullptr) return false;
  static constexpr ThreadRoutine run = [](void* argument) -> DWORD {
    auto* job = static_cast<LookupJob*>(argument);
    job->answer.error = job->lookup(job->host.c_str(), job->answer.address);
    auto* shared = static_cast<Shared*>(job->keep.get());
    {
      // The wake socket stays open while the resolver is open: Close takes this lock first.
      ScopedLock hold(&shared->lock);
      if (shared->open) {
        shared->answers.push_back(job->answer);
        const char byte = 0;
        send(shared->wake, &byte, 1, MSG_NOSIGNAL);
      }
    }
    delete job;
    return 0;
  };
  ThreadId thread;
  if (ThreadCreate(&thread, nullptr, run, lookup) != 0) {
    delete lookup;
    return false;
  }
  ThreadDetach(thread.handle);
  return true;
}

std::vector<HostResolver::Answer> HostResolver::Take() {
  std::vector<Answer> taken;
  ScopedLock hold(&m_shared->lock);
  taken.swap(m_shared->answers);
  return taken;
}
