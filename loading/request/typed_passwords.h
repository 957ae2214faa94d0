// The texts the user typed into password fields, as the bytes a request may
// carry them in: the stack session sends a request that carries one marked,
// and the stack log masks its address and body, whatever brought the text
// there (a form, a WML variable in a link, a go or a postfield, a script);
// the session also hands the texts to the stack log, which masks them in
// every line it writes, an answer's too.
// A text is known in each encoding a page sends it in: UTF-8 (addresses and
// scripts), the page's code page (its forms) and the bytes WML escaping
// takes (a character up to U+00FF as its one byte); each is found as it
// stands, escaped as the stack session escapes an address, or once the
// request's bytes are percent-decoded (either case), a blank also as '+'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/wide_string.h"

class TypedPasswords {
 public:
  // The latest texts are known, at most so many...
  static constexpr std::size_t kMaxTexts = 16;
  // ...taking at most so many bytes together, unless the latest alone takes more.
  static constexpr std::size_t kMaxBytes = 0x400000;

  // Adds `text`, typed on a page in `codePage`, as the latest (a text known
  // already becomes the latest). An empty text adds nothing: it would be
  // found in every request.
  void Add(WideStringView text, std::uint32_t codePage);
  // Adds the texts of `other` as the latest, in their order.
  void Add(const TypedPasswords& other);
  // Whether `bytes` (an address as it is sent, a body) carry one of the texts.
  bool FoundIn(std::string_view bytes) const;
  // Calls `visit` with each byte string a text is sought as: in bytes as they
  // stand (`decoded` false) or in them percent-decoded (true).
  void ForEachSought(const std::function<void(std::string_view bytes, bool decoded)>& visit) const;
  // Whether both know the same texts: a copy, or texts added since that
  // changed nothing.
  bool SameTextsAs(const TypedPasswords& other) const { return texts_ == other.texts_; }

 private:
  // What one text is sought as in a request's bytes as they stand, and in
  // them percent-decoded.
  struct Sought {
    std::vector<std::string> asSent;
    std::vector<std::string> decoded;
    bool operator==(const Sought&) const = default;
  };

  // Keeps `texts` (the latest last) within the bounds.
  void Keep(std::vector<Sought> texts);

  // Copies share the texts, which never change once made.
  std::shared_ptr<const std::vector<Sought>> texts_;
};
