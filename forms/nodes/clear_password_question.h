// A password typed on a secure (https) page leaves it without encryption
// only with the user's yes.
#pragma once

#include <string_view>
#include <vector>

class Document;
class Node;

// Whether the submission of `controls` to `action` (as the form names it)
// may go ahead: true unless the page is https, the resolved action is http
// and one of the controls is a password input holding text; then the user
// is asked in a message box that names the address, No being the default.
bool MaySendPasswordsTo(const Document& page, const std::vector<Node*>& controls, std::string_view action);
