// Reads the soft-key bar resource words, little-endian whatever the host.
#include "platform/ui/shellbar/bar_resource.h"

#include "platform/ui/shellbar/menu_bar.h"

namespace platform {
namespace {

// Turns a block of bytes into a BarResource or refuses it with a reason. ParseBarResource clears
// the result, then checks the byte count against the header and the button count before it asks
// WordReader for a button word, because WordReader checks no index itself. The buttons are then
// checked and appended one by one, so a failure midway leaves the earlier ones in the result, and
// only a true return makes it usable.
constexpr std::size_t kHeaderWords = 2;
constexpr std::size_t kButtonWords = 7;
constexpr WORD kKnownStates = TBSTATE_CHECKED | TBSTATE_PRESSED | TBSTATE_ENABLED | TBSTATE_HIDDEN;
constexpr WORD kKnownStyles = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;

class WordReader {
 public:
  WordReader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Words() const { return size_ / 2; }
  WORD At(std::size_t index) const { return WORD(data_[index * 2] | (data_[index * 2 + 1] << 8)); }

 private:
  const BYTE* data_;
  std::size_t size_;
};

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

bool ParseBarResource(const BYTE* data, std::size_t size, BarResource& resource, std::string* error) {
  resource = BarResource{};
  if (!data || size < kHeaderWords * 2) return Fail(error, "bar resource shorter than its header");
  if (size % 2) return Fail(error, "bar resource has an odd number of bytes");
  const WordReader words(data, size);
  const std::size_t count = words.At(1);
  if (count > kMaxBarButtons)
    return Fail(error, "bar resource has " + std::to_string(count) + " buttons; a bar has at most 2");
  // The size must match exactly: one button takes 2 + 7 = 9 words (18 bytes), two take 16 words
  // (32 bytes). This is also what keeps the reads in the loop inside the data.
  if (words.Words() != kHeaderWords + count * kButtonWords)
    return Fail(error, "bar resource size does not match its " + std::to_string(count) + " buttons");
  resource.menuId = words.At(0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderWords + i * kButtonWords;
    BarResourceButton button;
    button.image = words.At(at);
    button.command = words.At(at + 1);
    button.state = words.At(at + 2);
    button.style = words.At(at + 3);
    button.stringId = words.At(at + 4);
    button.popupIndex = words.At(at + 6);
    const std::string which = "button " + std::to_string(i) + ": ";
    if (button.state & ~kKnownStates) return Fail(error, which + "unknown state bits");
    if (button.style & ~kKnownStyles) return Fail(error, which + "unknown style bits");
    if (words.At(at + 5) != 0) return Fail(error, which + "reserved word is not 0");
    // Menu id 0 means no menu, so a drop-down button would have nothing to open.
    if ((button.style & TBSTYLE_DROPDOWN) && !resource.menuId) return Fail(error, which + "opens a menu but the bar has none");
    resource.buttons.push_back(button);
  }
  return true;
}

}  // namespace platform
