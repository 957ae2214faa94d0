#include "stack/log/hidden_texts.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <functional>

#include "base/text/percent_decoding.h"
#include "stack/log/stack_log.h"

namespace {

// Calls `found` with the start of every occurrence of `text` in `bytes`,
// overlapping ones included, in time proportional to the bytes.
template <class Found>
void ForEachOccurrence(std::string_view bytes, const std::string& text, Found found) {
  if (text.empty() || text.size() > bytes.size()) return;
  const std::boyer_moore_horspool_searcher searcher(text.begin(), text.end());
  for (auto at = bytes.begin();;) {
    const auto hit = std::search(at, bytes.end(), searcher);
    if (hit == bytes.end()) return;
    found(static_cast<std::size_t>(hit - bytes.begin()));
    at = hit + 1;
  }
}

void Mask(std::uint8_t* bytes, std::size_t from, std::size_t to) { std::fill(bytes + from, bytes + to, '*'); }

std::vector<std::shared_ptr<const HiddenTexts>> CurrentHiddenTexts() {
  StackLog* log = GetStackLog();
  return log != nullptr ? log->Hidden() : std::vector<std::shared_ptr<const HiddenTexts>>();
}

}  // namespace

HiddenTexts::HiddenTexts(std::vector<Text> texts) : m_texts(std::move(texts)) {}

HiddenTexts::~HiddenTexts() {
  for (Text& text : m_texts) OPENSSL_cleanse(text.bytes.data(), text.bytes.size());
}

void HiddenTexts::MaskIn(std::uint8_t* bytes, std::size_t size) const {
  // Every occurrence is found in the bytes as they came: masking one first
  // must not hide another that overlaps it.
  const std::string_view view(reinterpret_cast<const char*>(bytes), size);
  std::string original(view);
  std::vector<std::size_t> from;
  std::string decoded;
  bool decodedMade = false;
  for (const Text& text : m_texts) {
    const std::size_t length = text.bytes.size();
    ForEachOccurrence(original, text.bytes, [&](std::size_t at) { Mask(bytes, at, at + length); });
    if (!text.decoded) continue;
    if (!decodedMade) {
      decoded = PercentDecoded(original, &from);
      decodedMade = true;
    }
    ForEachOccurrence(decoded, text.bytes, [&](std::size_t at) { Mask(bytes, from[at], from[at + length]); });
  }
  // The copies held what the trace hides.
  OPENSSL_cleanse(decoded.data(), decoded.size());
  OPENSSL_cleanse(original.data(), original.size());
}

std::size_t HiddenTexts::Reach() const {
  std::size_t longest = 0;
  for (const Text& text : m_texts) longest = std::max(longest, text.bytes.size());
  // A byte percent-encoded takes three.
  return 3 * longest;
}

std::string WithHiddenTextsMasked(std::string_view text) {
  std::string shown(text);
  for (const auto& hidden : CurrentHiddenTexts()) {
    hidden->MaskIn(reinterpret_cast<std::uint8_t*>(shown.data()), shown.size());
  }
  return shown;
}

std::vector<std::uint8_t> DumpedWithHiddenTextsMasked(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::size_t dumped = std::min<std::size_t>(size, LogRecord::kMaxWidth);
  const auto hidden = CurrentHiddenTexts();
  std::size_t reach = 0;
  for (const auto& texts : hidden) reach = std::max(reach, texts->Reach());
  std::vector<std::uint8_t> shown(bytes, bytes + std::min(size, dumped + reach));
  for (const auto& texts : hidden) texts->MaskIn(shown.data(), shown.size());
  shown.resize(dumped);
  return shown;
}
