// A password typed on a secure (https) page leaves it without encryption
// only with the user's yes.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "markup/document/document_owner.h"

class Document;
class Element;
class Node;
class VariableContext;

// What the submission of `controls` to `action` (as the form names it)
// carries of a typed password (a password input holding text), to be sent
// with it; none (nothing is sent) when the user kept a password typed on
// a secure page from going to a plain http address: the user is asked in a
// message box that names the address, No being the default. A password let
// go in clear is kTyped.
std::optional<SubmittedPassword> GuardPasswords(const Document& page, const std::vector<Node*>& controls,
                                                std::string_view action);

// The same for the request of a WML go task on `page` to `address` (as the
// task names it), run with `formVariables` (may be null) after its setvars
// were applied: it carries a password when its address or one of its
// postfields carries the text of one of the deck's password inputs,
// directly, escaped or through one of the task's setvars.
std::optional<SubmittedPassword> GuardGoPasswords(const Document& page, const Element& go,
                                                  const VariableContext* formVariables, std::string_view address);

// The question before a password typed on a secure page goes to the plain
// http `address`: true only for the user's yes.
bool MaySendPasswordInClear(std::string_view address);
