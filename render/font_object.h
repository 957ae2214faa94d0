// A font made by the view's graphics factory for one computed style. The
// style owns it; the render subsystem gives it its content.
#pragma once

#include "style/computed_style.h"

class FontObject : public FontObjectLink {};
