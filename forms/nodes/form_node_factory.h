// The forms subsystem's maker of form nodes, which the controller gives its
// document.
#pragma once

#include "markup/dom/form_links.h"

// The one factory; it keeps no state.
FormNodeFactory& GetFormNodeFactory();
