// What the document and its nodes call on the browser controller that owns
// it: form and task submission, activation of links and controls, and
// whether an address was visited, which decides an anchor's :visited state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class Node;

// What a submission carries of what the user typed into a password field.
enum class SubmittedPassword : std::uint8_t {
  kNone,
  // A password: no log shows it (the stack's masks the request's address
  // from its path on, and its body).
  kTyped,
  // A password typed on this secure page, going to an https address: as
  // kTyped, and it goes on to a plain http one (a redirect) only with the
  // user's yes.
  kSecure,
};

class DocumentOwner {
 public:
  virtual ~DocumentOwner() = default;
  virtual void Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post,
                      SubmittedPassword password) = 0;
  // Follows a link or runs the task of an activated element.
  virtual void ActivateElement(Node* element, int flag) = 0;
  // True when the absolute URL is in the visited store.
  virtual bool IsVisited(const char* url) = 0;
  // False when no URL in the visited store ends in "/" and `lastPiece` or
  // is `lastPiece`; a link whose address shows its last piece is then
  // known unvisited without resolving it.
  virtual bool MayBeVisited(std::string_view) { return true; }
};
