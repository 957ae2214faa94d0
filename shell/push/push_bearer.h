// Feeds a LocalPushRouter from the stack's connectionless push mode: a stack
// handle bound on the WAP push port (UDP 2948) whose session names the one
// peer, the WAP gateway or push proxy gateway, that may push; the stack drops
// datagrams from every other sender. Each push reaches the router with its
// headers as text, its Content-Type line first; a push the router does not
// take, and one the stack could not read as far as its headers, is told to
// the handler given, if any, on the stack's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/push_router.h"
#include "shell/push/push_handler.h"
#include "stack/wps.h"

class PushBearer {
 public:
  explicit PushBearer(LocalPushRouter* router, PushHandler* refusals = nullptr);
  ~PushBearer();
  PushBearer(const PushBearer&) = delete;
  PushBearer& operator=(const PushBearer&) = delete;

  // Listens on `localAddress` (none: every address) for pushes from
  // peerAddress:peerPort, a dotted IPv4 address. A wps_ result code.
  unsigned Start(const char* localAddress, const std::string& peerAddress, std::uint16_t peerPort);
  void Stop();

 private:
  static void OnPush(int id, void* object, std::uint32_t client, void* record);
  void Take(const WpsPushData& push);

  LocalPushRouter* m_router;
  PushHandler* m_refusals;
  std::uint32_t m_client = 0;
  hwps m_handle = nullptr;
};
