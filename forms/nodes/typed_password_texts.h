// The texts typed into the password fields of a page, which the loader
// looks for in every request it sends.
#pragma once

#include <cstdint>
#include <functional>

#include "loading/request/typed_passwords.h"
#include "platform/sys/wide_string.h"

class Document;
class Element;

// The values of the page's password inputs, those of the card shown and,
// through the variables they write to, those of every card of the deck.
TypedPasswords TypedPasswordsOf(const Document& page);

// Calls `visit` with every variable a password input of the deck at `root`
// writes to, by its WML name or its field name.
void ForEachPasswordVariable(const Element& root, std::uint32_t codePage,
                             const std::function<void(const WideString&)>& visit);
