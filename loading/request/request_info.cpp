#include "loading/request/request_info.h"

#include <cstring>
#include <vector>

#include "loading/request/shared_header_texts.h"
#include "stack/wsp/header_encoder.h"

namespace {

void AppendLine(std::string& block, const char* name, const std::string& value) {
  block += name;
  block += value;
  block += "\r\n";
}

// "user:password" in standard Base64 with padding, no line breaks.
std::string BasicCredentials(const char* user, const char* password) {
  std::string pair = std::string(user) + ":" + password;
  std::uint32_t size = static_cast<std::uint32_t>((pair.size() + 2) / 3 * 4 + 1);
  std::vector<char> encoded(size);
  if (Base64Encode(reinterpret_cast<const std::uint8_t*>(pair.data()),
                   static_cast<std::uint32_t>(pair.size()), encoded.data(), &size) != 1) {
    return std::string();
  }
  return encoded.data();
}

}  // namespace

RequestInfo::RequestInfo()
    : userName_(0, kTextLimit), password_(0, kTextLimit), referer_(0, kTextLimit),
      cookieLine_(0, kTextLimit) {}

RequestInfo::RequestInfo(const RequestInfo& other) : RequestInfo() { *this = other; }

RequestInfo& RequestInfo::operator=(const RequestInfo& other) {
  if (&other == this) return *this;
  url_.Assign(other.url_);
  noCache_ = other.noCache_;
  cookieLine_.Assign(other.cookieLine_.Data());
  userName_.Assign(other.userName_.Data());
  password_.Assign(other.password_.Data());
  referer_.Assign(other.referer_.Data());
  headers_ = other.headers_;
  return *this;
}

const std::string& RequestInfo::BuildHeaders() {
  if (!headers_.empty()) return headers_;
  SharedHeaderTexts& shared = SharedHeaderTexts::Instance();
  std::string block;
  std::string userAgent = shared.Get(SharedHeaderTexts::kUserAgent);
  if (!userAgent.empty()) AppendLine(block, "User-Agent: ", userAgent);
  std::string accept = shared.Get(SharedHeaderTexts::kAccept);
  if (!accept.empty()) AppendLine(block, "Accept: ", accept);
  if (userName_.Data()[0] != '\0') {
    AppendLine(block, "Authorization: Basic ", BasicCredentials(userName_.Data(), password_.Data()));
  }
  if (cookieLine_.Data()[0] != '\0') AppendLine(block, "", cookieLine_.Data());
  if (referer_.Data()[0] != '\0') AppendLine(block, "Referer: ", referer_.Data());
  if (noCache_ != 0) block += "Cache-Control: no-cache\r\n";
  block += shared.Get(SharedHeaderTexts::kExtraHeaders);
  headers_ = std::move(block);
  return headers_;
}

void RequestInfo::SetUserName(const char* text) {
  userName_.Assign(text);
  InvalidateHeaders();
}

void RequestInfo::SetPassword(const char* text) {
  password_.Assign(text);
  InvalidateHeaders();
}

void RequestInfo::SetCookieLine(const char* text) {
  cookieLine_.Assign(text);
  InvalidateHeaders();
}

void RequestInfo::SetReferer(const char* text) {
  referer_.Assign(text);
  InvalidateHeaders();
}

void RequestInfo::SetNoCache(bool noCache) {
  if ((noCache_ != 0) == noCache) return;
  noCache_ = noCache ? 1 : 0;
  InvalidateHeaders();
}

void RequestInfo::SetUserAgent(const char* text) {
  SharedHeaderTexts::Instance().Set(SharedHeaderTexts::kUserAgent, text);
  InvalidateHeaders();
}

void RequestInfo::SetAccept(const char* text) {
  SharedHeaderTexts::Instance().Set(SharedHeaderTexts::kAccept, text);
  InvalidateHeaders();
}

void RequestInfo::SetExtraHeaders(const char* text) {
  SharedHeaderTexts::Instance().Set(SharedHeaderTexts::kExtraHeaders, text);
  InvalidateHeaders();
}

std::string RequestInfo::UserAgent() {
  return SharedHeaderTexts::Instance().Get(SharedHeaderTexts::kUserAgent);
}

std::string RequestInfo::Accept() {
  return SharedHeaderTexts::Instance().Get(SharedHeaderTexts::kAccept);
}

std::string RequestInfo::ExtraHeaders() {
  return SharedHeaderTexts::Instance().Get(SharedHeaderTexts::kExtraHeaders);
}
