// What the user typed into password fields, in each form a request or an
// answer may carry it in, which the log never shows. A client of the stack
// hands over its texts (wps_hide_in_log); the log keeps them only while it
// is on, and every trace masks them in the bytes it shows, whatever the
// request was marked as: an answer may carry a password another request
// sent, in another encoding than that request's. Each byte of a text reads
// '*', so that the dumps keep their shape. The texts are wiped from memory
// when they go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HiddenTexts {
 public:
  struct Text {
    std::string bytes;
    // Also sought in the traced bytes percent-decoded (either case of the
    // digits), for the bytes they came from: as an address or a form body
    // carries it.
    bool decoded = false;
  };

  explicit HiddenTexts(std::vector<Text> texts);
  ~HiddenTexts();
  HiddenTexts(const HiddenTexts&) = delete;
  HiddenTexts& operator=(const HiddenTexts&) = delete;

  // Masks every byte of `bytes` that one of the texts covers.
  void MaskIn(std::uint8_t* bytes, std::size_t size) const;
  // How far past its end an occurrence that begins in a run of bytes may
  // reach: a dump cut short masks what it shows of such a one too.
  std::size_t Reach() const;

 private:
  std::vector<Text> m_texts;
};

// A text a trace shows (a header text, an address) with the texts hidden in
// the log masked.
std::string WithHiddenTextsMasked(std::string_view text);

// The bytes a hexadecimal dump of `data` shows (at most LogRecord::kMaxWidth)
// with the hidden texts masked, an occurrence that the dump's end cuts
// included.
std::vector<std::uint8_t> DumpedWithHiddenTextsMasked(const void* data, std::size_t size);
