// The built-in pages the loader makes: the error page of a failed load and
// the page that shows a picture opened on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// String ids of the error page templates and the messages.
constexpr unsigned kStringNetworkErrorPage = 49;
constexpr unsigned kStringHttpErrorPage = 50;
constexpr unsigned kStringUnknownStatus = 14;

// Failure codes of the browser's own, beside the fetcher's: a page that
// kept opening pages by itself and was stopped; an address that does not
// parse (a scheme of its own, a user name and password before the host, a
// port out of range), which nothing can be asked for; a file of the device
// that a page from the network asked for.
constexpr std::int32_t kErrorPageReopensItself = -15;
constexpr std::int32_t kErrorUnreadableAddress = -16;
constexpr std::int32_t kErrorFileFromNetwork = -17;

// The message of a failure, UTF-8: the reason phrase of `status` for error
// code 0, else the text of the loader's or the stack's error code; a
// failure of the WAP gateway names it by `gateway` ("host:port").
std::string ErrorMessage(std::int32_t errorCode, std::int32_t status, std::string_view gateway = {});
// With `makePage` the whole XHTML error page (UTF-8) for `url`; else the
// message alone. Every inserted text is escaped for markup.
std::string BuildErrorPage(std::string_view url, std::int32_t errorCode, std::int32_t status, bool makePage,
                           std::string_view gateway = {});
// `text` with &, <, > and " replaced by character references.
std::string EscapeMarkup(std::string_view text);

// The page shown around a picture that is the page itself.
extern const char kPicturePage[];
