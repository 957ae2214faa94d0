// The stack hands a 32-bit client value back with every callback; this
// table maps those values to live stack sessions, and lets a session's
// destructor wait until no callback is still using it.
#pragma once

#include <cstdint>

class StackSession;

namespace session_clients {

std::uint32_t Register(StackSession* session);
// Forgets the value and returns once no callback holds the session.
void Unregister(std::uint32_t client);

// Holds the session of a client value for the length of one callback.
class Use {
 public:
  explicit Use(std::uint32_t client);
  ~Use();
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  StackSession* Session() const { return session_; }

 private:
  std::uint32_t client_;
  StackSession* session_;
};

}  // namespace session_clients
