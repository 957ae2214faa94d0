// The program's one way into the registry: its root key
// "Software\Veltrane\Marlix" under HKEY_CURRENT_USER, and values in
// subkeys of a base key (the root, or a subkey of it chosen with OpenBase).
// Each operation opens its subkey for the length of the call only; the
// root is created whenever an operation that writes needs it, so the store
// follows the device it finds (a test's fresh device root included).
//
// Results are the registry's error numbers: 0 success, 2 no such subkey or
// value, 13 (ERROR_INVALID_DATA) a value of the wrong type or a text
// without its terminator, 234 (ERROR_MORE_DATA) a value larger than the
// caller takes, or a write without overwrite that found the value there;
// 32 (ERROR_SHARING_VIOLATION) a write while another program held the
// registry's lock past its bounded wait; 29 (ERROR_WRITE_FAULT) a write
// that did not reach the registry's file (a full disk); 1016
// (ERROR_REGISTRY_IO_FAILED) any call while that file cannot be read. Every
// write is made to the registry as it is at that moment, other programs'
// values included, and answers 0 only once it is in the file (or, inside a
// platform::RegistryUpdate, once the update may write it). UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/sys/registry.h"
#include "platform/sys/wide_string.h"

class RegistryStore {
 public:
  static constexpr const char16_t* kRootPath = u"Software\\Veltrane\\Marlix";

  // The program's store.
  static RegistryStore& Instance();

  RegistryStore() = default;
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Writes a REG_SZ (the text and its terminator), creating the subkey.
  // Without `overwrite` an existing value of any type stays and 234 is answered.
  LONG WriteString(WideStringView subkey, WideStringView name, WideStringView text, bool overwrite);
  // Writes a REG_DWORD, creating the subkey. Without `overwrite` an
  // existing REG_DWORD and any value of more than four bytes stay (234); a
  // value of another type of at most four bytes is replaced.
  LONG WriteDword(WideStringView subkey, WideStringView name, DWORD number, bool overwrite);
  // Writes a REG_BINARY, creating the subkey; `overwrite` as for WriteString.
  LONG WriteBinary(WideStringView subkey, WideStringView name, const void* bytes, DWORD length, bool overwrite);

  // A REG_DWORD: 0 and the number; 234 for a value of more than four
  // bytes; 13 for another type of at most four bytes.
  LONG ReadValue(WideStringView subkey, WideStringView name, DWORD& number);
  // A REG_SZ or REG_EXPAND_SZ of at most `maxLength` characters before its
  // terminator (234 when longer); the text ends at its first terminator.
  LONG ReadString(WideStringView subkey, WideStringView name, WideString& text, DWORD maxLength);
  // Any value of at most `maxBytes` bytes (234 when larger), with its type.
  LONG ReadRaw(WideStringView subkey, WideStringView name, DWORD& type, std::string& bytes, DWORD maxBytes);

  // Whether the registry's file reads, or is not there; when it does not,
  // every call fails and the error output has said why.
  bool Readable() const;
  // Whether the subkey opens and, when a name is given, holds that value.
  bool ValueExists(WideStringView subkey, std::optional<WideStringView> name = std::nullopt);
  void DeleteValue(WideStringView subkey, WideStringView name);
  // Deletes the subkey with everything below it.
  LONG DeleteSubkey(WideStringView subkey);

  // Calls `visit` with the name and text of each REG_SZ value of the
  // subkey, in the registry's order. Values of other types are passed
  // over, and so is a value whose name or text does not fit the
  // capacities (in characters, terminator included): it is left out and
  // the values after it still come. False only when the subkey does not open.
  using StringVisitor = std::function<void(WideStringView name, WideStringView text)>;
  bool EnumStringValues(WideStringView subkey, DWORD nameCapacity, DWORD textCapacity, const StringVisitor& visit);

  // Makes the subkey of the root (created when missing) the base of later
  // calls; on failure the root is the base again and false is answered.
  bool OpenBase(WideStringView subkey);
  // The root is the base again.
  void Close();

  // The path from HKEY_CURRENT_USER of a subkey of the base.
  WideString PathOf(WideStringView subkey) const;

 private:
  LONG Create(WideStringView subkey, HKEY& key) const;
  LONG Open(WideStringView subkey, HKEY& key) const;
  // Whether a value of that name exists, whatever its type.
  bool Exists(HKEY key, WideStringView name) const;
  // Ends a write's update: the write's result, or why its update did not reach the file.
  static LONG Written(platform::RegistryUpdate& update, LONG result);
  // The write of WriteString and WriteBinary.
  LONG WriteTyped(WideStringView subkey, WideStringView name, DWORD type, const void* bytes, DWORD length,
                  bool overwrite);

  // The base below the root ("" for the root itself).
  WideString m_base;
};
