#include "loading/fetching/cookies/public_suffix.h"

#include <libpsl.h>

#include "base/text/ascii_no_case.h"
#include "base/url/url_host.h"

namespace {

// The newer of the list built into libpsl and the one the system keeps up
// to date; loaded once and kept for the life of the program.
const psl_ctx_t* SuffixList() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return list;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace

bool IsAddressHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[' || host.find(':') != std::string_view::npos) return true;
  return HostEndsInNumber(host);
}

bool IsPublicSuffix(std::string_view domain) {
  const psl_ctx_t* list = SuffixList();
  if (list == nullptr) return true;
  return psl_is_public_suffix(list, Lower(domain).c_str()) != 0;
}

std::string RegistrableDomain(std::string_view host) {
  std::string lower = Lower(host);
  const psl_ctx_t* list = SuffixList();
  if (list == nullptr || IsAddressHost(lower)) return lower;
  const char* registrable = psl_registrable_domain(list, lower.c_str());
  return registrable != nullptr ? std::string(registrable) : lower;
}
