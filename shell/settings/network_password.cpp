#include "shell/settings/network_password.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "loading/settings/settings_store.h"
#include "platform/services/data_protection.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"

namespace {

// Says on the error output, once for each reason, why the key cannot be
// used when a password was to be protected or opened with it.
void ReportUnusableKey() {
  if (GetLastError() != ERROR_ACCESS_DENIED) return;
  static std::set<std::string> said;
  const std::string problem = platform::DataProtectionKeyProblem();
  if (problem.empty() || !said.insert(problem).second) return;
  std::fprintf(stderr, "%s: %s: no password is stored or opened with it, and none is stored in the clear\n",
               program_invocation_short_name, UnusableKeyText(problem).c_str());
}

// Per-user protection of a password's UTF-16 text; empty when it fails.
std::string Protect(WideStringView password) {
  DATA_BLOB in{static_cast<DWORD>(password.size() * sizeof(char16_t)),
               reinterpret_cast<BYTE*>(const_cast<char16_t*>(password.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    ReportUnusableKey();
    return {};
  }
  std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return blob;
}

// The protected form of the longest text is a little longer than the text.
constexpr DWORD kMaxPasswordBlob = (kSettingTextLimit + 1) * sizeof(char16_t) + 256;

bool Unprotect(const std::string& blob, WideString& password) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    ReportUnusableKey();
    return false;
  }
  if (out.cbData % sizeof(char16_t) != 0) {
    LocalFree(out.pbData);
    return false;
  }
  password.assign(reinterpret_cast<const char16_t*>(out.pbData), out.cbData / sizeof(char16_t));
  std::memset(out.pbData, 0, out.cbData);
  LocalFree(out.pbData);
  return true;
}

// The keys whose password in the store stands for a stored one that does not open.
std::set<std::int32_t>& UnopenedKeys() {
  static std::set<std::int32_t> keys;
  return keys;
}

}  // namespace

bool ReadNetworkPassword(RegistryStore& registry, WideStringView subkey, WideStringView name,
                         NetworkPassword& password, bool* plainText) {
  DWORD type = REG_NONE;
  std::string bytes;
  if (registry.ReadRaw(subkey, name, type, bytes, kMaxPasswordBlob) != ERROR_SUCCESS) return false;
  if (type == REG_BINARY) {
    WideString text;
    const bool opened = Unprotect(bytes, text);
    password = NetworkPassword{opened ? text : WideString(), !opened};
    if (plainText != nullptr) *plainText = false;
    return true;
  }
  WideString text;
  if ((type != REG_SZ && type != REG_EXPAND_SZ) ||
      registry.ReadString(subkey, name, text, kSettingTextLimit) != ERROR_SUCCESS) {
    return false;
  }
  password = NetworkPassword{text, false};
  if (plainText != nullptr) *plainText = true;
  return true;
}

LONG WriteNetworkPassword(RegistryStore& registry, WideStringView subkey, WideStringView name,
                          const NetworkPassword& password, bool overwrite) {
  if (password.unopened) return ERROR_SUCCESS;
  // Protecting the same password again gives other bytes: a protected value
  // that opens to it stays, and the registry file with it.
  DWORD type = REG_NONE;
  std::string held;
  WideString current;
  if (registry.ReadRaw(subkey, name, type, held, kMaxPasswordBlob) == ERROR_SUCCESS && type == REG_BINARY &&
      Unprotect(held, current) && current == password.text) {
    return ERROR_SUCCESS;
  }
  const std::string blob = Protect(password.text);
  // A password that cannot be protected is not written in the clear.
  if (blob.empty()) return ERROR_INVALID_DATA;
  return registry.WriteBinary(subkey, name, blob.data(), static_cast<DWORD>(blob.size()), overwrite);
}

NetworkPassword StoredNetworkPassword(const SettingKey& key) {
  NetworkPassword password{WideSetting(key), false};
  // Only an empty text stands for the password that does not open.
  password.unopened = password.text.empty() && UnopenedKeys().count(key.id) != 0;
  return password;
}

void StoreNetworkPassword(const SettingKey& key, const NetworkPassword& password) {
  SetWideSetting(key, password.text);
  if (password.unopened) UnopenedKeys().insert(key.id);
}

void ForgetUnopenedPassword(const SettingKey& key) { UnopenedKeys().erase(key.id); }

std::string UnopenedPasswordText(WideStringView guid, const SettingKey& key) {
  return "the password " + std::string(key.name) + " stored for the connection " + platform::ToUtf8(guid) +
         " cannot be opened with this key (" + platform::DataProtectionKeyFile() + ")";
}

std::string UnusableKeyText(const std::string& problem) {
  return "the key that protects the stored passwords cannot be used (" + problem + ")";
}
