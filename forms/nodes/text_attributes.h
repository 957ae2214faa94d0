// The WML input format of a text input or textarea: the mask that every
// change of the native edit's text passes while the user types, and that
// decides whether a value from a variable or the page may become a
// control's value.
//
// Mask items, read left to right, one item a character:
//   A a     an upper- (lower-) case letter, space or punctuation; letters are
//           converted to that case
//   N       a digit;  n  a digit, space or punctuation
//   X x     as A a, digits allowed too
//   M m     any letter, digit, space or punctuation, unchanged
//   \c      the character c;  any other character c stands for \c
//   *f      any number of the letter item f (A a N n X x M m)
//   kf      up to k (1 to 9) of the item f (a letter item or \c)
// A malformed mask (a star or count without an item after it, a backslash
// at the end) accepts the rest of the text unchanged from where it stops.
#pragma once

#include <cstddef>

#include "platform/sys/wide_string.h"

class TextAttributes {
 public:
  static constexpr const char16_t* kDefaultFormat = u"*m";

  virtual ~TextAttributes() = default;

  void SetFormat(WideStringView format) { m_format.assign(format.empty() ? kDefaultFormat : format); }
  const WideString& GetFormat() const { return m_format; }

  // Whether `text` is a valid beginning of the mask. On success the text may
  // have been completed (letters converted, literal characters inserted, and
  // the trailing literals added when they end the mask) and the caret moved
  // past inserted literals.
  bool Check(WideString& text, std::size_t& caret) const;

  // Runs one change of the edit's text: a text that only lost characters at
  // its end is taken as it is; otherwise the mask decides, first on the text
  // as typed, then without the character after the caret (typing over it);
  // a text it rejects both ways goes back to the last accepted one, the
  // caret back to where it was before the change.
  void CheckValue(WideString& text, std::size_t& caret);

  // The text the edit shows before the user's first change; it counts as
  // accepted, so that a rejected first keystroke keeps it.
  void SeedAcceptedText(WideStringView text) { m_lastAccepted.assign(text); }
  const WideString& GetLastAcceptedText() const { return m_lastAccepted; }

 private:
  WideString m_format{kDefaultFormat};
  WideString m_lastAccepted;
};
