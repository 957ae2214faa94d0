#include "stack/core/callbacks.h"

namespace {

WpsCallbackFunc FunctionOf(const CallbackBlock* block, int id) {
  return block != nullptr ? block->functions[id].load() : nullptr;
}

}  // namespace

namespace {

void RaiseResultRecord(const CallbackBlock* block, hreq request, WpsResultData record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbResult);
  if (function != nullptr) function(kWpsCbResult, request, block->client, &record);
}

}  // namespace

void RaiseResult(const CallbackBlock* block, hreq request, const std::uint8_t* data, std::uint32_t size,
                 const char* contentType, const char* headers, std::uint32_t status) {
  RaiseResultRecord(block, request, WpsResultData{size != 0 ? data : nullptr, size, contentType, headers, status, 0});
}

void RaiseFailure(const CallbackBlock* block, hreq request, std::uint32_t status, std::uint32_t error) {
  RaiseResultRecord(block, request, WpsResultData{nullptr, 0, "text/plain", "", status, error});
}

namespace {

void RaisePushRecord(const CallbackBlock* block, IntSession* session, WpsPushData record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbPush);
  if (function != nullptr) function(kWpsCbPush, session, block->client, &record);
}

}  // namespace

bool RaisePush(const CallbackBlock* block, IntSession* session, const std::uint8_t* data, std::uint32_t size,
               const char* contentType, const char* headers, std::uint32_t value) {
  RaisePushRecord(block, session, WpsPushData{size != 0 ? data : nullptr, size, contentType, headers, value, 0});
  return FunctionOf(block, kWpsCbResult) != nullptr;
}

void RaiseUnreadablePush(const CallbackBlock* block, IntSession* session, std::uint32_t error, std::uint32_t value) {
  RaisePushRecord(block, session, WpsPushData{nullptr, 0, "", "", value, error});
}

void RaiseHttpEvent(const CallbackBlock* block, hreq request, const WpsHttpEvent& record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbHttpEvent);
  if (function == nullptr) return;
  WpsHttpEvent copy = record;
  function(kWpsCbHttpEvent, request, block->client, &copy);
}

void RaiseCertCheck(const CallbackBlock* block, hreq request, WpsCertCheck* record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbCertCheck);
  if (function == nullptr) return;
  WpsCertCheck copy = *record;
  function(kWpsCbCertCheck, request, block->client, &copy);
  record->accept = copy.accept;
}

void RaiseClientCertQuery(const CallbackBlock* block, hreq request, WpsClientCertQuery* record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbClientCertQuery);
  if (function == nullptr) return;
  WpsClientCertQuery copy = *record;
  function(kWpsCbClientCertQuery, request, block->client, &copy);
  record->use = copy.use;
}

std::uint32_t HttpToWspStatus(std::uint32_t status) {
  if (status == 416) return 0x50;
  if (status == 417) return 0x51;
  const std::uint32_t hundreds = status / 100;
  return 16 * hundreds + (status - 100 * hundreds) + (status >= 500 ? 16 : 0);
}
