// The WAP push client: registers the program with the push router for SI and
// SL messages (text and compiled), receives one message at a time, turns it
// into a document, applies the SI rules and hands the result to its handler.
// It never opens an address itself: what becomes of a pushed address is the
// handler's, and so the user's, decision.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/services/push_router.h"
#include "platform/sys/win_types.h"
#include "shell/push/push_handler.h"
#include "shell/push/si_store.h"

// The content types, in the order they are registered (from the last).
inline constexpr const char16_t* kPushContentTypes[] = {u"text/vnd.wap.si", u"application/vnd.wap.sic",
                                                        u"text/vnd.wap.sl", u"application/vnd.wap.slc"};
inline constexpr const char16_t* kPushApplicationId = u"MX4";
inline constexpr const char16_t* kPushLaunchParameters = u"-wappush";

class PushClient {
 public:
  // How long Receive waits for a message.
  static constexpr DWORD kReceiveWaitMs = 10000;
  // The most XML text a compiled SI or SL may decode to.
  static constexpr std::size_t kMaxDecodedText = 262144;
  // The longest content type taken from the headers.
  static constexpr std::size_t kMaxContentType = 80;

  // The router and the handler stay the owner's and outlive the client.
  PushClient(PushRouter* router, DWORD routerParameter, PushHandler* handler);

  // Registers (unregisters) the four content types; the last negative
  // router result, or 0.
  HRESULT Register();
  HRESULT Unregister();
  // Waits up to kReceiveWaitMs (or, for a caller with a deadline of its
  // own, up to `waitMs`) for one message and processes it; the router's
  // result of opening.
  HRESULT Receive(DWORD waitMs = kReceiveWaitMs);

  PushHandler* Handler() const { return m_handler; }
  SiStore* Store() const { return m_store; }
  // The store is the caller's and outlives the client; the default keeps nothing.
  void SetStore(SiStore* store) { m_store = store != nullptr ? store : &m_nullStore; }

 private:
  void Process(const PushMessage& message);

  PushRouter* m_router;
  DWORD m_parameter;
  PushHandler* m_handler;
  NullSiStore m_nullStore;
  SiStore* m_store = &m_nullStore;
};

// The content type of a push message's header text: the value of its
// Content-Type line (name in any case) up to the end of that line, at most
// PushClient::kMaxContentType characters; none without such a line.
std::optional<std::string> PushContentType(const std::u16string& headers);

// Parse and deliver one SI or SL text (narrow, in `codePage`).
void ProcessServiceIndication(PushClient* client, const std::string& text, UINT codePage);
void ProcessServiceLoading(PushClient* client, const std::string& text, UINT codePage);
