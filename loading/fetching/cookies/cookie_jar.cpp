#include "loading/fetching/cookies/cookie_jar.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/http/header_lookup.h"
#include "loading/fetching/cookies/cookie_parser.h"
#include "loading/fetching/cookies/public_suffix.h"
#include "loading/fetching/files/store_list.h"
#include "stack/wsp/header_encoder.h"

namespace {

std::time_t SystemNow() { return std::time(nullptr); }

std::int32_t ClampToInt32(long long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

long long DecimalValue(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// An expiry no clock reads as to come, and that is not 0 (a session cookie).
constexpr std::int32_t kLongPast = INT32_MIN;

// The cookie's expiry: from "max-age" when it holds a number, else from an
// "expires" date, else 0. No seconds or fewer, or a date gone by (the first
// of January 1970 too), is an expiry long past: the cookie goes at once.
std::int32_t ExpiryOf(const ParsedCookie& parsed, std::time_t now) {
  if (parsed.maxAge.present) {
    const std::string& value = parsed.maxAge.value;
    std::size_t digit = value.find_first_not_of(" \t");
    if (digit != std::string::npos && (value[digit] == '+' || value[digit] == '-')) ++digit;
    if (digit < value.size() && value[digit] >= '0' && value[digit] <= '9') {
      const std::int64_t seconds = ParseDeltaSeconds(value);
      return seconds > 0 ? ClampToInt32(AddSeconds(now, seconds)) : kLongPast;
    }
  }
  if (!parsed.expires.present) return 0;
  const char* cursor = parsed.expires.value.c_str();
  std::time_t when = 0;
  if (ParseHttpDate(&cursor, &when) == 0) return 0;
  return when > 0 ? ClampToInt32(when) : kLongPast;
}

// /a/b.wml gives /a; /a/ and /login.wml stay whole.
std::string DefaultPath(std::string_view requestPath) {
  std::size_t slash = requestPath.rfind('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == requestPath.size()) {
    return std::string(requestPath);
  }
  return std::string(requestPath.substr(0, slash));
}

// One leading "/", no trailing "/" except for "/" itself.
std::string NormalizePath(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return "/" + std::string(path);
}

enum class DomainRule { kHostOnly, kDomain, kRefused };

// Whether the cookie may name its domain, and which: its own host alone, or
// the domain and every host under it.
DomainRule DomainOf(const ParsedCookie& cookie, std::string_view host) {
  if (!cookie.domain.present || cookie.domain.value.empty()) return DomainRule::kHostOnly;
  std::string_view domain = cookie.domain.value;
  std::string_view bare = domain.substr(domain[0] == '.' ? 1 : 0);
  if (domain.size() > CookieJar::kMaxAttributeBytes) return DomainRule::kRefused;
  // An address has no parent domain: ".0.0.1" from 127.0.0.1 would reach 10.0.0.1.
  if (IsAddressHost(host)) return bare == host ? DomainRule::kHostOnly : DomainRule::kRefused;
  if (bare.empty() || bare.back() == '.') return DomainRule::kRefused;
  std::size_t dot = bare.find('.');
  if (dot == std::string_view::npos || dot + 1 >= bare.size()) return DomainRule::kRefused;
  if (host.size() < bare.size() || host.substr(host.size() - bare.size()) != bare) return DomainRule::kRefused;
  if (host.size() != bare.size() && host[host.size() - bare.size() - 1] != '.') return DomainRule::kRefused;
  // ".co.uk" from shop.co.uk would reach bank.co.uk.
  if (IsPublicSuffix(bare)) return bare == host ? DomainRule::kHostOnly : DomainRule::kRefused;
  return DomainRule::kDomain;
}

bool PathAllowed(const ParsedCookie& cookie, std::string_view requestPath) {
  if (!cookie.path.present || cookie.path.value.empty()) return true;
  std::string_view path = cookie.path.value;
  if (path.size() > CookieJar::kMaxAttributeBytes) return false;
  if (requestPath.substr(0, path.size()) != path) return false;
  if (path.back() == '/') return true;
  return requestPath.size() == path.size() || requestPath[path.size()] == '/';
}

// host, "." + host, then the host's tail from every later "."; an address
// only itself.
std::vector<std::string> DomainsFor(std::string_view host) {
  if (IsAddressHost(host)) return {std::string(host)};
  std::vector<std::string> domains{std::string(host), "." + std::string(host)};
  for (std::size_t i = 1; i < host.size(); ++i) {
    if (host[i] == '.') domains.emplace_back(host.substr(i));
  }
  return domains;
}

// Anything that would split a line or a field of the list.
bool FitsListLine(const Cookie& cookie) {
  auto clean = [](const std::string& text, bool tabAllowed) {
    for (char c : text) {
      if (c == '\n' || c == '\r' || (!tabAllowed && c == '\t')) return false;
    }
    return true;
  };
  return clean(cookie.domain, false) && clean(cookie.path, false) && clean(cookie.name, false) &&
         clean(cookie.value, true);
}

// Fields 1 to 8 of one list line; false when the line does not fit.
bool ParseListLine(std::string_view line, Cookie& cookie) {
  auto field = [&line](std::string& out) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    out.assign(line.substr(0, tab));
    line.remove_prefix(tab + 1);
    return true;
  };
  auto number = [&line](long long& out) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), out);
    if (error != std::errc() || end == line.data()) return false;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    return true;
  };
  std::string given;
  long long pathGiven = 0, expiry = 0, version = 0;
  if (!field(cookie.domain) || !field(given) || (given != "0" && given != "1")) return false;
  cookie.domainGiven = given == "1";
  if (!field(cookie.path) || !number(pathGiven) || !number(expiry) || !number(version)) return false;
  if (line.empty() || line.front() != '\t') return false;
  line.remove_prefix(1);
  if (!field(cookie.name) || cookie.name.empty() || cookie.domain.empty()) return false;
  if (cookie.path.empty() || cookie.path[0] != '/' || version < 0 || version > 1) return false;
  cookie.value.assign(line);
  if (cookie.name.size() + cookie.value.size() > CookieJar::kMaxCookieBytes ||
      cookie.domain.size() > CookieJar::kMaxAttributeBytes || cookie.path.size() > CookieJar::kMaxAttributeBytes) {
    return false;
  }
  // A list written before the domain rules knew addresses and public
  // suffixes may hold what SetCookie refuses now.
  if (cookie.domainGiven) {
    std::string_view bare = std::string_view(cookie.domain).substr(cookie.domain[0] == '.' ? 1 : 0);
    if (IsAddressHost(bare) || IsPublicSuffix(bare)) return false;
  }
  cookie.pathGiven = pathGiven != 0;
  cookie.expiry = ClampToInt32(expiry);
  cookie.version = static_cast<std::uint8_t>(version);
  return true;
}

// A cookie's key alone: its path, domain and name.
Cookie KeyOf(const Cookie& cookie) {
  Cookie key;
  key.name = cookie.name;
  key.path = cookie.path;
  key.domain = cookie.domain;
  return key;
}

}  // namespace

CookieJar& CookieJar::Instance() {
  static CookieJar jar;
  return jar;
}

CookieJar::CookieJar(Clock clock) : clock_(clock != nullptr ? clock : &SystemNow) {
  MutexInit(&mutex_);
  MutexInit(&saveMutex_);
}

CookieJar::~CookieJar() {
  MutexDestroy(&saveMutex_);
  MutexDestroy(&mutex_);
}

std::time_t CookieJar::Now() const { return clock_(); }

void CookieJar::Insert(Cookie cookie, bool keepOld) {
  auto old = cookies_.find(cookie);
  if (old != cookies_.end()) {
    if (keepOld) return;
    Erase(old);
  }
  if (cookie.IsExpired(Now())) return;
  cookie.sequence = nextSequence_++;
  cookie.group = RegistrableDomain(std::string_view(cookie.domain).substr(cookie.domain[0] == '.' ? 1 : 0));
  const auto it = cookies_.insert(std::move(cookie)).first;
  byAge_.emplace(it->sequence, it);
  std::set<std::uint64_t>& group = groupAges_[it->group];
  group.insert(it->sequence);
  while (group.size() > kMaxPerDomain) Erase(byAge_.at(*group.begin()));
  while (cookies_.size() > kMaxCookies) Erase(byAge_.begin()->second);
}

void CookieJar::Erase(Cookies::const_iterator it) {
  byAge_.erase(it->sequence);
  auto group = groupAges_.find(it->group);
  if (group != groupAges_.end()) {
    group->second.erase(it->sequence);
    if (group->second.empty()) groupAges_.erase(group);
  }
  cookies_.erase(it);
}

void CookieJar::SetCookie(const char* header, const char* host, const char* path) {
  if (header == nullptr || host == nullptr) return;
  std::string_view requestPath = path != nullptr && *path != 0 ? path : "/";
  for (ParsedCookie& parsed : ParseSetCookie(header)) {
    const DomainRule domain = DomainOf(parsed, host);
    if (parsed.name.empty() || parsed.name.size() + parsed.value.size() > kMaxCookieBytes ||
        domain == DomainRule::kRefused || !PathAllowed(parsed, requestPath)) {
      continue;
    }
    long long version = parsed.version.present ? DecimalValue(parsed.version.value) : 0;
    if (version != 0 && version != 1) continue;

    Cookie cookie;
    cookie.name = std::move(parsed.name);
    cookie.value = std::move(parsed.value);
    cookie.version = static_cast<std::uint8_t>(version);
    cookie.comment = parsed.comment.value;
    cookie.secure = parsed.secure.present;
    cookie.expiry = ExpiryOf(parsed, Now());
    cookie.domainGiven = domain == DomainRule::kDomain;
    cookie.domain = cookie.domainGiven ? parsed.domain.value : std::string(host);
    cookie.pathGiven = parsed.path.present && !parsed.path.value.empty();
    cookie.path = NormalizePath(cookie.pathGiven ? parsed.path.value : DefaultPath(requestPath));
    ScopedLock lock(&mutex_);
    changed_.insert(KeyOf(cookie));
    Insert(std::move(cookie), false);
    BoundChanges();
  }
}

std::string CookieJar::GetCookieHeader(const char* host, const char* path, bool secure) {
  if (host == nullptr) return {};
  std::string current = path != nullptr ? path : "";
  if (!current.empty() && current.back() == '/') current.pop_back();
  if (current.empty()) current = "/";
  const std::vector<std::string> domains = DomainsFor(host);
  const std::time_t now = Now();
  std::string line;

  ScopedLock lock(&mutex_);
  for (;;) {
    for (const std::string& domain : domains) {
      Cookie probe;
      probe.path = current;
      probe.domain = domain;
      for (auto it = cookies_.lower_bound(probe);
           it != cookies_.end() && it->path == current && it->domain == domain; ++it) {
        if (it->IsExpired(now) || (it->secure && !secure)) continue;
        line += line.empty() ? "Cookie: " : "; ";
        line += it->name;
        line += '=';
        line += it->value;
      }
    }
    if (current == "/") break;
    std::size_t slash = current.rfind('/');
    if (slash == 0 || slash == std::string::npos) {
      current = "/";
    } else {
      current.resize(slash);
    }
  }
  return line;
}

std::string CookieJar::ListText() const {
  const std::time_t now = Now();
  std::string text;
  for (const auto& [sequence, it] : byAge_) {
    const Cookie& cookie = *it;
    if (cookie.expiry == 0 || cookie.IsExpired(now) || cookie.secure || !FitsListLine(cookie)) continue;
    text += cookie.domain + '\t' + (cookie.domainGiven ? "1" : "0") + '\t' + cookie.path + '\t' +
            (cookie.pathGiven ? "1" : "0") + '\t' + std::to_string(cookie.expiry) + '\t' +
            std::to_string(cookie.version) + '\t' + cookie.name + '\t' + cookie.value + '\n';
  }
  return text;
}

bool CookieJar::Save(const WideString& path, StoreList::Unsaved unsaved) {
  // One save at a time. The jar is locked only to take its changes and
  // merge them, never while the list's lock is awaited or the list written,
  // so that a request's Cookie line never waits on the disk or on another
  // program.
  ScopedLock saving(&saveMutex_);
  {
    ScopedLock lock(&mutex_);
    if (changed_.empty() && !cleared_) return true;
  }
  Cookies taken;
  bool takenCleared = false;
  const auto merge = [&](const std::string& listed) {
    ScopedLock lock(&mutex_);
    taken.swap(changed_);
    std::swap(takenCleared, cleared_);
    CookieJar list(clock_);
    if (!takenCleared) list.FileList(listed);
    for (const Cookie& key : taken) {
      if (auto old = list.cookies_.find(key); old != list.cookies_.end()) list.Erase(old);
    }
    // Oldest first, as this jar has them, so that the list's limits send the same ones away first.
    for (const auto& [sequence, mine] : byAge_) {
      if (taken.count(*mine) != 0) list.Insert(*mine, false);
    }
    return list.ListText();
  };
  const bool saved = list_.Save(path, false, kMaxListBytes, merge, unsaved);
  if (saved) return true;
  // What was taken stays to be saved, beside what changed meanwhile.
  ScopedLock lock(&mutex_);
  changed_.merge(taken);
  cleared_ = cleared_ || takenCleared;
  BoundChanges();
  return false;
}

bool CookieJar::SaveChanges() {
  ScopedLock saving(&saveMutex_);
  // The save at the end, or the next one, says whether what fails here reaches the list.
  return list_.Path().empty() || Save(list_.Path(), StoreList::Unsaved::kLeftToALaterSave);
}

bool CookieJar::Load(const WideString& path) {
  std::string text;
  ScopedLock saving(&saveMutex_);
  ScopedLock lock(&mutex_);
  if (!list_.Load(path, text, kMaxListBytes, true)) return false;
  Clear();
  changed_.clear();
  cleared_ = false;
  return FileList(text);
}

bool CookieJar::FileList(std::string_view rest) {
  bool intact = true;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // Every saved line ends with a line feed: one without was cut off, its value shortened.
    if (end == std::string_view::npos) {
      intact = false;
      break;
    }
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Cookie cookie;
    if (!ParseListLine(line, cookie)) {
      intact = false;
      continue;
    }
    Insert(std::move(cookie), true);
  }
  return intact;
}

void CookieJar::Clear() {
  ScopedLock lock(&mutex_);
  byAge_.clear();
  groupAges_.clear();
  cookies_.clear();
  changed_.clear();
  cleared_ = true;
}

void CookieJar::BoundChanges() {
  if (changed_.size() <= kMaxChanges) return;
  // What the jar no longer holds was cancelled or sent away by the limits:
  // past the bound, only the cookies it holds are carried into the list,
  // and the limits there send the oldest away again.
  for (auto it = changed_.begin(); it != changed_.end();) {
    it = cookies_.count(*it) != 0 ? std::next(it) : changed_.erase(it);
  }
}

bool CookieJar::ListUnreadable() const {
  ScopedLock saving(&saveMutex_);
  return list_.Unreadable();
}

std::size_t CookieJar::Count() const {
  ScopedLock lock(&mutex_);
  return cookies_.size();
}
