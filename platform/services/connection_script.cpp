// Reads the text form of the connection manager's destinations.
#include "platform/services/connection_script.h"

#include <cctype>
#include <charconv>

#include "platform/sys/wide_string.h"

namespace platform {
namespace {

constexpr std::size_t kMaxDestinations = 16;
constexpr std::size_t kMaxAttempts = 64;
constexpr std::size_t kMaxReports = 16;
constexpr DWORD kMaxDelay = 3600000;
constexpr std::size_t kGuidLength = 38;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits at every `separator`.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

template <typename T>
bool Number(std::string_view text, int base, T& value) {
  if (text.empty()) return false;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return failure == std::errc() && end == text.data() + text.size();
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, hexadecimal digits only.
bool ParseGuid(std::string_view text, GUID& guid) {
  if (text.size() != kGuidLength || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-')
    return false;
  auto hex = [&](std::size_t at, std::size_t digits, auto& out) {
    for (std::size_t i = at; i < at + digits; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return Number(text.substr(at, digits), 16, out);
  };
  if (!hex(1, 8, guid.Data1) || !hex(10, 4, guid.Data2) || !hex(15, 4, guid.Data3)) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    if (!hex(at, 2, guid.Data4[i])) return false;
  }
  return true;
}

bool ParseAttempt(std::string_view text, ConnectionAttempt& attempt, std::string& why) {
  if (text == "silent") return true;
  for (std::string_view word : Split(text, ' ')) {
    if (word.empty()) continue;
    const std::size_t at = word.find('@');
    ConnectionReport report;
    if (!Number(word.substr(0, at), 16, report.status) || word.substr(0, at).size() > 8) {
      why = "'" + std::string(word) + "' is not a status in hexadecimal";
      return false;
    }
    if (at != std::string_view::npos && (!Number(word.substr(at + 1), 10, report.delay) || report.delay > kMaxDelay)) {
      why = "'" + std::string(word) + "' needs milliseconds from 0 to " + std::to_string(kMaxDelay) + " after '@'";
      return false;
    }
    if (attempt.size() == kMaxReports) {
      why = "more than " + std::to_string(kMaxReports) + " reports in one attempt";
      return false;
    }
    attempt.push_back(report);
  }
  if (attempt.empty()) {
    why = "an empty attempt (write 'silent' for one that tells nothing)";
    return false;
  }
  return true;
}

bool ParseDestination(std::string_view text, ScriptedDestination& destination, std::string& why) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    why = "expected NAME={GUID}";
    return false;
  }
  const std::string_view name = Trimmed(text.substr(0, equals));
  destination.description = ToWide(name);
  if (name.empty() || destination.description.size() >= CONNMGR_MAX_DESC) {
    why = "the name must have 1 to " + std::to_string(CONNMGR_MAX_DESC - 1) + " characters";
    return false;
  }
  std::string_view rest = text.substr(equals + 1);
  const std::size_t colon = rest.find(':');
  if (!ParseGuid(Trimmed(rest.substr(0, colon)), destination.guid)) {
    why = "'" + std::string(Trimmed(rest.substr(0, colon))) + "' is not a GUID {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    return false;
  }
  if (colon == std::string_view::npos) return true;
  for (std::string_view part : Split(rest.substr(colon + 1), ',')) {
    if (destination.attempts.size() == kMaxAttempts) {
      why = "more than " + std::to_string(kMaxAttempts) + " attempts";
      return false;
    }
    destination.attempts.emplace_back();
    if (!ParseAttempt(Trimmed(part), destination.attempts.back(), why)) return false;
  }
  return true;
}

}  // namespace

bool ParseConnectionScript(std::string_view text, std::vector<ScriptedDestination>& destinations,
                           std::string* error) {
  std::vector<ScriptedDestination> parsed;
  for (std::string_view part : Split(text, ';')) {
    part = Trimmed(part);
    if (part.empty()) continue;
    std::string why;
    if (parsed.size() == kMaxDestinations) why = "more than " + std::to_string(kMaxDestinations) + " destinations";
    ScriptedDestination destination;
    if (why.empty() && ParseDestination(part, destination, why)) {
      for (const ScriptedDestination& other : parsed)
        if (other.guid == destination.guid) why = "a second destination with the same GUID";
    }
    if (!why.empty()) {
      if (error) *error = "connection destination " + std::to_string(parsed.size() + 1) + ": " + why;
      return false;
    }
    parsed.push_back(std::move(destination));
  }
  destinations = std::move(parsed);
  return true;
}

}  // namespace platform
