// Host name look-ups off the W-HTTP worker thread. Each look-up runs on a
// thread of its own, so a slow name server holds up only the requests that
// wait for its answer; the worker is woken when an answer comes in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/winsock.h"

class HostResolver {
 public:
  struct Answer {
    std::int32_t id;   // the request the look-up was made for
    int error;         // 0, or the look-up's error number
    char address[16];  // dotted IPv4 text when error is 0
  };

  // Looks a name up into dotted IPv4 text (16 bytes); 0 or an error number.
  using Lookup = int (*)(const char* name, char* dotted);

  // `wake` receives one byte whenever an answer is ready; `lookup` is the
  // system's resolver unless another is given.
  explicit HostResolver(SOCKET wake, Lookup lookup = nullptr);
  // Closes: the look-ups still running end on their own and are dropped.
  ~HostResolver();
  HostResolver(const HostResolver&) = delete;
  HostResolver& operator=(const HostResolver&) = delete;

  // False when no thread could be started for the look-up.
  bool Start(std::int32_t id, const std::string& host);
  // The answers that came in since the last call.
  std::vector<Answer> Take();
  // After this nothing is kept and nothing is woken; the wake socket may close.
  void Close();

 private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
  Lookup m_lookup;
};
