// The address of the current card as a script sees it: relative to the
// script's own URL when both are on the same server.
#pragma once

#include <string>
#include <string_view>

// `page` without its fragment, rewritten relative to `script` by walking
// their common "/"-ended segments (scheme and host without regard to case,
// the path exactly) and climbing one "../" for every "/" left in the
// script's text.
std::string RelativeCardAddress(std::string_view page, std::string_view script);

// The page's address as WMLBrowser.getCurrentCard answers it: relative when
// the script's URL (taken as absolute) has the page's scheme, host (both
// without regard to case) and port text; else the page's absolute URL.
// Neither result carries the page's fragment.
std::string CurrentCardForScript(std::string_view pageUrl, std::string_view scriptUrl);
