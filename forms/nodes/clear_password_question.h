// A password typed on a secure (https) page leaves it without encryption
// only with the user's yes.
#pragma once

#include <string_view>
#include <vector>

class Document;
class Element;
class Node;
class VariableContext;

// What a submission does with a password typed on a secure (https) page.
enum class PasswordGuard {
  kNone,     // it carries none, the page is not secure, or the user let it go in clear
  kSecure,   // it carries one to an https address: it may go on in clear only with the user's yes
  kRefused,  // the user kept it from going in clear: nothing is sent
};

// For the submission of `controls` to `action` (as the form names it): a
// password input holding text is guarded; to a plain http address the
// user is asked in a message box that names the address, No being the
// default.
PasswordGuard GuardPasswords(const Document& page, const std::vector<Node*>& controls, std::string_view action);

// The same for the request of a WML go task on `page` to `address` (as the
// task names it), run with `formVariables` (may be null) after its setvars
// were applied: it carries a password when its address or one of its
// postfields carries the text of one of the deck's password inputs,
// directly, escaped or through one of the task's setvars.
PasswordGuard GuardGoPasswords(const Document& page, const Element& go, const VariableContext* formVariables,
                               std::string_view address);

// The question before a password typed on a secure page goes to the plain
// http `address`: true only for the user's yes.
bool MaySendPasswordInClear(std::string_view address);
