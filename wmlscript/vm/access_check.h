// The access pragmas of a unit: a unit that declares an access domain or path
// may only be called from a page whose address lies inside them.
#pragma once

#include "wmlscript/vm/unit.h"

namespace wsc {

// True when `caller`, the absolute address of the page that calls the unit at
// `unitUrl`, lies inside the unit's declared domain and path (its path read
// as a server reads it); true when none are declared. A relative caller is
// refused: read against the unit's URL it may name another host (//other/x)
// than the page it stands for.
bool AccessAllowed(const Unit& unit, const char* unitUrl, const char* caller);

}  // namespace wsc
