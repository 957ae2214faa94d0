// What a push client hands on: each SI to be presented, each SL, and the
// loading errors of documents that could not be parsed.
#pragma once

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
};
