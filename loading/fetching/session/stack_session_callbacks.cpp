// The stack's callbacks, on its worker, listen and timer threads. No lock of
// the session is held while a listener is called.
#include "loading/fetching/session/session_clients.h"
#include "loading/fetching/session/stack_session.h"
#include "platform/sys/busy.h"

void StackSession::StackCallback(int id, void* object, std::uint32_t client, void* record) {
  session_clients::Use use(client);
  StackSession* session = use.Session();
  if (session == nullptr || record == nullptr) return;
  switch (id) {
    case kWpsCbSessionEvent:
      session->OnSessionEvent(*static_cast<const WpsSessionEvent*>(record));
      break;
    case kWpsCbResult:
      session->OnRequestResult(static_cast<hreq>(object), *static_cast<const WpsResultData*>(record));
      break;
    case kWpsCbHttpEvent:
      session->OnHttpProgress(static_cast<hreq>(object), *static_cast<const WpsHttpEvent*>(record));
      break;
    case kWpsCbCertCheck:
      session->OnCertCheck(static_cast<hreq>(object), *static_cast<WpsCertCheck*>(record));
      break;
    default:
      break;
  }
}

StackSession::Found StackSession::FindRecord(hreq request, bool release) {
  Found found;
  if (request == nullptr) return found;
  ScopedLock lock(&requestLock_);
  auto search = [&](std::vector<SessionRequest>& list, std::size_t end, bool detached) {
    for (std::size_t i = 0; i < end && i < list.size(); ++i) {
      if (list[i].request != request) continue;
      found.found = true;
      found.detached = detached;
      found.tag = list[i].tag;
      found.url = list[i].url;
      found.requester = list[i].requester;
      if (release) list[i].request = nullptr;
      return true;
    }
    return false;
  };
  if (!search(requests_, nextFree_, false)) search(detached_, detached_.size(), true);
  found.last = LastFlagLocked();
  return found;
}

void StackSession::StartNextAfterResult() {
  if (connectState_ != 2 || mainSession_ == nullptr) return;
  while (StartOne(nullptr) == StartResult::kFailed) {
  }
}

void StackSession::OnRequestResult(hreq request, const WpsResultData& data) {
  Found found = FindRecord(request, true);
  if (found.found) {
    StackSessionListener* listener = found.detached ? found.requester : listener_;
    // A failure with a name of its own is reported by that name, with no
    // status: the error page then says what went wrong.
    listener->OnResult(found.tag, found.url.c_str(), data.error, data.data, data.data_size,
                       data.ct != nullptr ? data.ct : "", data.error != 0 ? 0 : WspStatusToHttp(data.status),
                       data.hdrs != nullptr ? data.hdrs : "", found.last);
  }
  if (!found.detached) StartNextAfterResult();
}

void StackSession::OnHttpProgress(hreq request, const WpsHttpEvent& event) {
  if (event.kind != kWpsHttpReceived) return;
  Found found = FindRecord(request, false);
  if (!found.found) return;
  bool claim = found.detached;
  StackSessionListener* requester = found.detached ? found.requester : listener_;
  listener_->OnResponseHeaders(found.tag, found.url.c_str(), event.count, event.header_length, event.headers, request,
                               claim, requester);
  if (found.detached || !claim) return;
  ScopedLock lock(&requestLock_);
  for (std::size_t i = 0; i < nextFree_ && i < requests_.size(); ++i) {
    if (requests_[i].request != request) continue;
    SessionRequest moved = requests_[i];
    moved.requester = requester;
    requests_[i].request = nullptr;
    for (SessionRequest& slot : detached_) {
      if (slot.request == nullptr) {
        slot = std::move(moved);
        return;
      }
    }
    detached_.push_back(std::move(moved));
    return;
  }
}

void StackSession::OnCertCheck(hreq request, WpsCertCheck& check) {
  Found found = FindRecord(request, false);
  if (!found.found) {
    check.accept = 0;
    return;
  }
  StackSessionListener* listener = found.detached ? found.requester : listener_;
  // The answer stays with this request: an accepted certificate is never added to the handle's trusted store.
  listener->OnCertificate(found.tag, found.url.c_str(), check.der, check.der_length, check.accept, check.error,
                          check.depth, check.chain_length);
}

void StackSession::OnSessionEvent(const WpsSessionEvent& event) {
  const char* text = event.text != nullptr ? event.text : "";
  if (event.event == kWpsSessionConnected) {
    {
      ScopedLock hold(&handleLock_);
      connectState_ = 2;
    }
    listener_->OnConnectionEvent(0, nullptr, 0, "", 0);
    Pump(nullptr);
    return;
  }
  connectState_ = 0;
  if (mainSession_ != nullptr) wps_disconnect(mainSession_);
  mainSession_ = nullptr;
  if (event.event == kWpsSessionRedirected) {
    const std::string address = text;
    const std::uint16_t port = static_cast<std::uint16_t>(event.value);
    if (listener_->OnGatewayRedirect(address.c_str(), port)) {
      host_ = address;
      port_ = port;
      Connect(0, address.c_str(), nullptr);
    }
    return;
  }
  // Our own disconnect reports itself too; any other ends the requests
  // that were waiting to be started on the session, with the failure its
  // reason names when it names one. The first of them is named with the
  // event: its own failure tells the user what happened. The news and
  // those failures are busy work together, as ConnectFailed's are.
  if (event.event == kWpsSessionDisconnectedByUser) {
    listener_->OnConnectionEvent(0, nullptr, event.event, text, event.value);
    return;
  }
  const platform::BusyScope ending;
  Found first;
  {
    ScopedLock lock(&requestLock_);
    if (nextToStart_ < nextFree_ && !requests_[nextToStart_].url.empty()) {
      first.found = true;
      first.tag = requests_[nextToStart_].tag;
      first.url = requests_[nextToStart_].url;
    }
  }
  listener_->OnConnectionEvent(first.tag, first.found ? first.url.c_str() : nullptr, event.event, text, event.value);
  const WpsError named = WpsReasonError(event.value);
  FailWaiting(named != kWpsErrorNone ? named : kWpsFailed, nullptr);
}
