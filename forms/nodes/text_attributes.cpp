#include "forms/nodes/text_attributes.h"

#include <algorithm>

namespace {

using platform::IsAlpha16;
using platform::IsDigit16;
using platform::IsLower16;
using platform::IsPunct16;
using platform::IsSpace16;
using platform::IsUpper16;
using platform::ToLower16;
using platform::ToUpper16;

bool IsMaskLetter(char16_t c) {
  switch (c) {
    case u'A': case u'a': case u'N': case u'n': case u'X': case u'x': case u'M': case u'm':
      return true;
    default:
      return false;
  }
}

// Whether `c` fits the letter item; `c` is converted as the item asks.
bool Matches(char16_t item, char16_t& c) {
  const bool spaceOrPunct = IsSpace16(c) || IsPunct16(c);
  switch (item) {
    case u'A':
      c = ToUpper16(c);
      return IsUpper16(c) || spaceOrPunct;
    case u'a':
      c = ToLower16(c);
      return IsLower16(c) || spaceOrPunct;
    case u'N':
      return IsDigit16(c);
    case u'n':
      return IsDigit16(c) || spaceOrPunct;
    case u'X':
      c = ToUpper16(c);
      return IsUpper16(c) || IsDigit16(c) || spaceOrPunct;
    case u'x':
      c = ToLower16(c);
      return IsLower16(c) || IsDigit16(c) || spaceOrPunct;
    default:  // M, m
      return IsAlpha16(c) || IsDigit16(c) || spaceOrPunct;
  }
}

// The mask still to be matched: items put in front of it (the expansion of
// stars and counts) are kept reversed, so that taking or adding one costs
// the same however long the mask and the text are.
class MaskCursor {
 public:
  explicit MaskCursor(WideStringView mask) : m_rest(mask) {}

  std::size_t Size() const { return m_front.size() + m_rest.size(); }
  bool Empty() const { return Size() == 0; }
  char16_t Peek(std::size_t i) const {
    return i < m_front.size() ? m_front[m_front.size() - 1 - i] : m_rest[i - m_front.size()];
  }
  void Pop() {
    if (!m_front.empty()) {
      m_front.pop_back();
    } else {
      m_rest.remove_prefix(1);
    }
  }
  // Puts the items in front, in their order.
  void PushFront(WideStringView items) { m_front.append(items.rbegin(), items.rend()); }

 private:
  WideString m_front;
  WideStringView m_rest;
};

// What Check makes of the text. Most texts come out as they went in: while
// the result is the text's own beginning only its length is kept, and a
// copy is made only where the two first differ, so that a field of
// millions of characters is not copied at every key.
class CheckedText {
 public:
  explicit CheckedText(const WideString& text) : m_text(text) {}

  std::size_t Size() const { return m_copied ? m_copy.size() : m_length; }
  void Append(char16_t c) {
    if (!m_copied && m_length < m_text.size() && m_text[m_length] == c) {
      ++m_length;
      return;
    }
    if (!m_copied) {
      m_copy.assign(m_text, 0, m_length);
      m_copied = true;
    }
    m_copy += c;
  }
  void Shorten(std::size_t size) {
    if (m_copied) {
      m_copy.resize(size);
    } else {
      m_length = size;
    }
  }
  // Leaves the result in the text it was made from.
  void Into(WideString& text) {
    if (m_copied) {
      text = std::move(m_copy);
    } else {
      text.resize(m_length);
    }
  }

 private:
  const WideString& m_text;
  WideString m_copy;
  std::size_t m_length = 0;
  bool m_copied = false;
};

}  // namespace

bool TextAttributes::Check(WideString& text, std::size_t& caret) const {
  MaskCursor mask(m_format);
  CheckedText output(text);
  std::size_t next = 0;  // the first character of the text not yet matched
  std::size_t movedCaret = caret;
  while (!mask.Empty() && next < text.size()) {
    const char16_t item = mask.Peek(0);
    if (item == u'*') {
      // "*f" reads as "f*f" for as long as the text goes on.
      if (mask.Size() < 2 || !IsMaskLetter(mask.Peek(1))) return true;
      const char16_t letter = mask.Peek(1);
      mask.PushFront(WideStringView(&letter, 1));
      continue;
    }
    if (item >= u'1' && item <= u'9') {
      mask.Pop();
      WideString single;
      if (!mask.Empty() && IsMaskLetter(mask.Peek(0))) {
        single.assign(1, mask.Peek(0));
      } else if (mask.Size() >= 2 && mask.Peek(0) == u'\\') {
        single = {u'\\', mask.Peek(1)};
      } else {
        return true;
      }
      for (int copies = item - u'1'; copies > 0; --copies) mask.PushFront(single);
      continue;
    }
    if (item == u'\\') {
      mask.Pop();
      if (mask.Empty()) return true;
      const char16_t literal = mask.Peek(0);
      mask.Pop();
      output.Append(literal);
      if (text[next] == literal) {
        ++next;
      } else if (text.size() - next == 1) {
        // The typed character moves on to the next item.
        ++movedCaret;
      } else {
        return false;
      }
      continue;
    }
    if (IsMaskLetter(item)) {
      char16_t c = text[next];
      if (!Matches(item, c)) return false;
      output.Append(c);
      ++next;
      mask.Pop();
      continue;
    }
    mask.Pop();
    const char16_t literal[2] = {u'\\', item};
    mask.PushFront(WideStringView(literal, 2));
  }
  if (next < text.size()) return false;
  const std::size_t consumed = output.Size();
  while (mask.Size() >= 2 && mask.Peek(0) == u'\\') {
    output.Append(mask.Peek(1));
    mask.Pop();
    mask.Pop();
  }
  // The trailing literals count only when they end the mask.
  if (!mask.Empty()) output.Shorten(consumed);
  output.Into(text);
  caret = movedCaret;
  return true;
}

void TextAttributes::CheckValue(WideString& text, std::size_t& caret) {
  if (text.size() <= m_lastAccepted.size() && WideStringView(m_lastAccepted).substr(0, text.size()) == text) {
    m_lastAccepted = text;
    return;
  }
  // Check changes the text only when it accepts it.
  std::size_t checkedCaret = caret;
  bool accepted = Check(text, checkedCaret);
  if (!accepted && caret < text.size()) {
    // Typing over the character after the caret.
    WideString over = text;
    over.erase(caret, 1);
    checkedCaret = caret;
    accepted = Check(over, checkedCaret);
    if (accepted) text = std::move(over);
  }
  if (!accepted) {
    const std::size_t added = text.size() > m_lastAccepted.size() ? text.size() - m_lastAccepted.size() : 0;
    caret = std::min(caret >= added ? caret - added : 0, m_lastAccepted.size());
    text = m_lastAccepted;
    return;
  }
  caret = std::min(checkedCaret, text.size());
  m_lastAccepted = text;
}
