// What a wml:do element says of itself, read alike by its form node and by
// the render tree, which gives each name one soft-key button.
#pragma once

#include "platform/sys/wide_string.h"

class Document;
class Element;

// The first go, prev or refresh child; null when the do has no task.
Element* FindDoTask(const Element& element);
// "wml:type" (a deck's "type"), else "type", "unknown" when neither is
// there; the document's WML variables substituted.
WideString ReadDoType(const Element& element, const Document& document);
// The key of its button: the variable name ("wml:name", a deck's "name"),
// else the type.
WideString ReadDoKey(const Element& element, const Document& document);
