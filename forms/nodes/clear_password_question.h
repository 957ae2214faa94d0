// A password typed on a secure (https) page leaves it without encryption
// only with the user's yes.
#pragma once

#include <string_view>
#include <vector>

class Document;
class Element;
class Node;
class VariableContext;

// Whether the submission of `controls` to `action` (as the form names it)
// may go ahead: true unless the page is https, the resolved action is http
// and one of the controls is a password input holding text; then the user
// is asked in a message box that names the address, No being the default.
bool MaySendPasswordsTo(const Document& page, const std::vector<Node*>& controls, std::string_view action);

// The same for the request of a WML go task on `page` to `address` (as the
// task names it), run with `formVariables` (may be null) after its setvars
// were applied: asked when its address or one of its postfields carries the
// text of one of the deck's password inputs, directly, escaped or through
// one of the task's setvars.
bool MayGoWithPasswordsTo(const Document& page, const Element& go, const VariableContext* formVariables,
                          std::string_view address);
