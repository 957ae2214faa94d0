#include "loading/request/typed_passwords.h"

#include <algorithm>
#include <functional>

#include "base/text/percent_decoding.h"
#include "base/text/text_conversion.h"
#include "loading/fetching/url_key.h"
#include "loading/request/page_request.h"

namespace {

// No request carries more bytes in one piece than its body may hold.
constexpr std::size_t kLongestSought = PageRequest::kBodyLimit;

// The bytes WML escaping writes as %xx: a character up to U+00FF as its one
// byte, any other as its UTF-8 bytes.
std::string WmlEscapedBytes(WideStringView text) {
  std::string bytes;
  std::size_t wider = 0;  // where the run of wider characters before `i` starts
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] > 0xFF) continue;
    if (wider < i) bytes += WideToNarrow(text.substr(wider, i - wider), 0);
    if (i < text.size()) bytes += static_cast<char>(text[i]);
    wider = i + 1;
  }
  return bytes;
}

void AddSought(std::vector<std::string>& sought, std::string bytes) {
  if (bytes.empty() || bytes.size() > kLongestSought) return;
  if (std::find(sought.begin(), sought.end(), bytes) == sought.end()) sought.push_back(std::move(bytes));
}

bool AnyIn(std::string_view bytes, const std::vector<std::string>& sought) {
  for (const std::string& text : sought) {
    // Found in time proportional to the bytes, whatever a page made them of.
    if (text.size() <= bytes.size() &&
        std::search(bytes.begin(), bytes.end(), std::boyer_moore_searcher(text.begin(), text.end())) != bytes.end())
      return true;
  }
  return false;
}

}  // namespace

void TypedPasswords::Add(WideStringView text, std::uint32_t codePage) {
  // Every encoding takes a byte or more for each character: a text longer
  // than any request carries in one piece is not encoded to be sought.
  if (text.empty() || text.size() > kLongestSought) return;
  Sought sought;
  const std::string encodings[] = {WideToNarrow(text, 0), WideToNarrow(text, codePage), WmlEscapedBytes(text)};
  for (const std::string& bytes : encodings) {
    AddSought(sought.asSent, bytes);
    AddSought(sought.asSent, EscapeUrl(bytes));
    AddSought(sought.decoded, bytes);
    std::string plus = bytes;
    std::replace(plus.begin(), plus.end(), ' ', '+');
    AddSought(sought.decoded, std::move(plus));
  }
  if (sought.decoded.empty()) return;
  // Typed again, a text becomes the latest.
  std::vector<Sought> texts = texts_ ? *texts_ : std::vector<Sought>();
  std::erase(texts, sought);
  texts.push_back(std::move(sought));
  Keep(std::move(texts));
}

void TypedPasswords::Add(const TypedPasswords& other) {
  if (!other.texts_ || other.texts_ == texts_) return;
  std::vector<Sought> texts = texts_ ? *texts_ : std::vector<Sought>();
  for (const Sought& sought : *other.texts_) {
    std::erase(texts, sought);
    texts.push_back(sought);
  }
  Keep(std::move(texts));
}

void TypedPasswords::Keep(std::vector<Sought> texts) {
  std::size_t bytes = 0;
  std::size_t kept = 0;
  // From the latest back, as many as the bounds take, and the latest in any case.
  for (auto it = texts.rbegin(); it != texts.rend() && kept < kMaxTexts; ++it, ++kept) {
    std::size_t size = 0;
    for (const auto* list : {&it->asSent, &it->decoded}) {
      for (const std::string& sought : *list) size += sought.size();
    }
    if (kept > 0 && bytes + size > kMaxBytes) break;
    bytes += size;
  }
  texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(kept));
  // Texts typed again in their order are the same texts, handed on as they were.
  if (texts_ && *texts_ == texts) return;
  texts_ = std::make_shared<const std::vector<Sought>>(std::move(texts));
}

bool TypedPasswords::FoundIn(std::string_view bytes) const {
  if (!texts_ || bytes.empty()) return false;
  const std::string decoded = PercentDecoded(bytes);
  return std::any_of(texts_->begin(), texts_->end(), [&](const Sought& sought) {
    return AnyIn(bytes, sought.asSent) || AnyIn(decoded, sought.decoded);
  });
}

void TypedPasswords::ForEachSought(const std::function<void(std::string_view bytes, bool decoded)>& visit) const {
  if (!texts_) return;
  for (const Sought& sought : *texts_) {
    for (const std::string& bytes : sought.asSent) visit(bytes, false);
    for (const std::string& bytes : sought.decoded) visit(bytes, true);
  }
}
