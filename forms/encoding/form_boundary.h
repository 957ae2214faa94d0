// The boundary between the parts of a multipart/form-data body.
#pragma once

#include <string>

// Seven hyphens and 24 characters of a 64-letter alphabet drawn from the
// system's random source, so that neither a page nor a file can predict a
// boundary and forge parts of its own.
std::string MakeBoundary();
