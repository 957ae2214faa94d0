// The access pragmas of a unit: a unit that declares an access domain or path
// may only be called from a referring URL inside them.
#pragma once

#include "wmlscript/vm/unit.h"

namespace wsc {

// True when `referer` (absolute, or relative to the unit's own URL `unitUrl`)
// lies inside the unit's declared domain and path; true when none are declared.
bool HasAccessPragmas(const Unit& unit);
bool AccessAllowed(const Unit& unit, const char* unitUrl, const char* referer);

}  // namespace wsc
