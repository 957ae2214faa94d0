#include "stack/core/callbacks.h"

namespace {

WpsCallbackFunc FunctionOf(const CallbackBlock* block, int id) {
  return block != nullptr ? block->functions[id].load() : nullptr;
}

}  // namespace

void RaiseResult(const CallbackBlock* block, IntRequest* request, const std::uint8_t* data, std::uint32_t size,
                 const char* contentType, const char* headers, std::uint32_t status) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbResult);
  if (function == nullptr) return;
  WpsResultData record{size != 0 ? data : nullptr, size, contentType, headers, status};
  function(kWpsCbResult, request, block->client, &record);
}

bool RaisePush(const CallbackBlock* block, IntSession* session, const std::uint8_t* data, std::uint32_t size,
               const char* contentType, const char* headers, std::uint32_t value) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbPush);
  if (function != nullptr) {
    WpsPushData record{size != 0 ? data : nullptr, size, contentType, headers, value};
    function(kWpsCbPush, session, block->client, &record);
  }
  return FunctionOf(block, kWpsCbResult) != nullptr;
}

void RaiseHttpEvent(const CallbackBlock* block, IntRequest* request, const WpsHttpEvent& record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbHttpEvent);
  if (function == nullptr) return;
  WpsHttpEvent copy = record;
  function(kWpsCbHttpEvent, request, block->client, &copy);
}

void RaiseCertCheck(const CallbackBlock* block, IntRequest* request, WpsCertCheck* record) {
  const WpsCallbackFunc function = FunctionOf(block, kWpsCbCertCheck);
  if (function == nullptr) return;
  WpsCertCheck copy = *record;
  function(kWpsCbCertCheck, request, block->client, &copy);
  record->accept = copy.accept;
}

void RaiseClientCertQuery(const CallbackBlock* block, IntRequest* request, WpsClientCertQuery* record) {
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
