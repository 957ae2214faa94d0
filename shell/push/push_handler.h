// What a push client hands on: each SI to be presented, each SL, the
// loading errors of documents that could not be parsed, and the pushes that
// never became a document of either kind.
#pragma once

#include <string>

class SiDocument;
class SlDocument;

// String ids of OnError.
constexpr int kPushSiLoadFailed = 15;  // "Failed to load 'Service Indication'!"
constexpr int kPushSlLoadFailed = 16;  // "Failed to load 'Service Loading'!"

class PushHandler {
 public:
  virtual ~PushHandler() = default;
  virtual void OnServiceIndication(const SiDocument& document) = 0;
  virtual void OnServiceLoading(const SlDocument& document) = 0;
  virtual void OnError(int stringId) = 0;
  // A push dropped unread, and why (a type that is neither SI nor SL, a
  // compiled document that does not decode, an SI without its indication,
  // a push the router could not take, ...). SIs the rules discard (expired,
  // replaced, deleted) are not among them. May come on the bearer's thread;
  // a handler that does not tell its user of them leaves them.
  virtual void OnUnreadable(const std::string& /*reason*/) {}
};
