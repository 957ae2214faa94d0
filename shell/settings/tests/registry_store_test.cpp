// The registry store against the device's registry: writes with and without
// overwrite over values of every kind, reads of values of the wrong type or
// size, enumeration past values it cannot take, and the base key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/settings/registry_store.h"
#include "platform/sys/device_root.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

// A value as the registry holds it.
struct Stored {
  DWORD type = REG_NONE;
  std::string bytes;
  // Equality covers the type as well as the bytes, so a value of the right bytes under the wrong
  // type fails a test.
  bool operator==(const Stored&) const = default;
};

// The text as REG_SZ data: two bytes a character, with the terminator counted. Sz(u"x") is
// therefore 4 bytes, the size of a DWORD, and Sz(u"xy") is 6; several rows of the tables below
// turn on that difference.
Stored Sz(std::u16string_view text) {
  std::u16string data(text);
  data.push_back(u'\0');
  return {REG_SZ, std::string(reinterpret_cast<const char*>(data.data()), data.size() * 2)};
}
Stored Dword(DWORD number) { return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)}; }
Stored Binary(std::string bytes) { return {REG_BINARY, std::move(bytes)}; }

constexpr const char16_t* kSubkey = u"Settings";
constexpr const char16_t* kName = u"value";

// Writes through the registry calls themselves, not through RegistryStore, so that a test's
// starting state does not depend on the class it tests. The subkey is made when it is missing.
// ASSERT_EQ can only be used in a function returning void, and it ends Put alone, not the test
// that called it.
void Put(const Stored& value, const char16_t* subkey = kSubkey, const char16_t* name = kName) {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(RegistryStore::kRootPath) + u"\\" + subkey;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  // The bytes go in exactly as given, which lets the read cases store strings that are
  // unterminated or of odd length.
  ASSERT_EQ(RegSetValueExW(key, name, 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                           static_cast<DWORD>(value.bytes.size())),
            0);
  RegCloseKey(key);
}

// Reads a value back past the store, so a test sees what really lies in the registry. The answer
// is nullopt both when the subkey is missing and when only the value is.
std::optional<Stored> Get(const std::u16string& subkeyPath = kSubkey, const char16_t* name = kName) {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(RegistryStore::kRootPath) + u"\\" + subkeyPath;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != 0) return std::nullopt;
  Stored value;
  DWORD size = 0;
  // Without a buffer the call gives just the type and size; the second call fills a buffer of that
  // size.
  LONG result = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size);
  if (result == 0) {
    value.bytes.resize(size);
    result = RegQueryValueExW(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()), &size);
  }
  RegCloseKey(key);
  if (result != 0) return std::nullopt;
  return value;
}

enum class Write { String, Dword };

// One write and what it must leave behind. With `existing` empty neither the value nor its subkey
// is there before the write, so the store has to make both.
struct WriteCase {
  const char* name;
  std::optional<Stored> existing;
  Write write;
  bool overwrite;
  LONG expected;
  Stored after;
};

// Without overwrite a string gives way to whatever is stored, even a binary value of no bytes. A
// number gives way to a stored DWORD and to data longer than four bytes, but replaces shorter or
// equal data of another type: Sz(u"x") has 4 bytes and is replaced, Sz(u"xy") has 6 and is kept.
const WriteCase kWriteCases[] = {
    {"string_new", std::nullopt, Write::String, false, 0, Sz(u"new")},
    {"string_keeps_string", Sz(u"old"), Write::String, false, ERROR_MORE_DATA, Sz(u"old")},
    {"string_keeps_dword", Dword(7), Write::String, false, ERROR_MORE_DATA, Dword(7)},
    {"string_keeps_empty_binary", Binary(""), Write::String, false, ERROR_MORE_DATA, Binary("")},
    {"string_overwrites_dword", Dword(7), Write::String, true, 0, Sz(u"new")},
    {"dword_new", std::nullopt, Write::Dword, false, 0, Dword(42)},
    {"dword_keeps_dword", Dword(7), Write::Dword, false, ERROR_MORE_DATA, Dword(7)},
    {"dword_replaces_one_character_string", Sz(u"x"), Write::Dword, false, 0, Dword(42)},
    {"dword_keeps_longer_string", Sz(u"xy"), Write::Dword, false, ERROR_MORE_DATA, Sz(u"xy")},
    {"dword_replaces_short_binary", Binary("ab"), Write::Dword, false, 0, Dword(42)},
    {"dword_overwrites_dword", Dword(7), Write::Dword, true, 0, Dword(42)},
};

class RegistryWriteTest : public testing::TestWithParam<WriteCase> {
 protected:
  // Declared before the store, so the device is set up first and outlives it.
  TempDevice device_;
  RegistryStore store_;
};

INSTANTIATE_TEST_SUITE_P(Cases, RegistryWriteTest, testing::ValuesIn(kWriteCases), NameField());

TEST_P(RegistryWriteTest, LeavesTheValueExpected) {
  const WriteCase& c = GetParam();
  if (c.existing) Put(*c.existing);
  const LONG result = c.write == Write::String ? store_.WriteString(kSubkey, kName, u"new", c.overwrite)
                                               : store_.WriteDword(kSubkey, kName, 42, c.overwrite);
  EXPECT_EQ(result, c.expected);
  // Checked after refused writes too: an error must leave the old value with its type and bytes
  // untouched.
  EXPECT_EQ(Get(), c.after);
}

// One stored value, read once as a number and once as a text; `read` is looked at only when `text`
// is 0.
struct ReadCase {
  const char* name;
  std::optional<Stored> existing;
  LONG number;        // ReadValue's result
  LONG text;          // ReadString's result (at most 4 characters)
  std::u16string read;  // the text read when it succeeded
};

// For a number the size is judged before the type: more than four bytes give ERROR_MORE_DATA
// whatever the type, and up to four bytes of another type ERROR_INVALID_DATA. The limit of a text
// leaves out its terminator, so "wxyz" fits in 4 and "vwxyz" does not. No data at all reads as the
// empty text, and a terminator inside the data ends the text there.
const ReadCase kReadCases[] = {
    {"dword", Dword(5), 0, ERROR_INVALID_DATA, u""},
    {"one_character_string", Sz(u"x"), ERROR_INVALID_DATA, 0, u"x"},
    {"longer_string", Sz(u"xyz"), ERROR_MORE_DATA, 0, u"xyz"},
    {"string_at_the_limit", Sz(u"wxyz"), ERROR_MORE_DATA, 0, u"wxyz"},
    {"string_past_the_limit", Sz(u"vwxyz"), ERROR_MORE_DATA, ERROR_MORE_DATA, u""},
    {"empty_data", Stored{REG_SZ, ""}, ERROR_INVALID_DATA, 0, u""},
    {"unterminated", Stored{REG_SZ, std::string("a\0b\0", 4)}, ERROR_INVALID_DATA, ERROR_INVALID_DATA, u""},
    {"odd_length", Stored{REG_SZ, std::string("a\0\0", 3)}, ERROR_INVALID_DATA, ERROR_INVALID_DATA, u""},
    {"inner_terminator", Stored{REG_SZ, std::string("a\0\0\0b\0\0\0", 8)}, ERROR_MORE_DATA, 0, u"a"},
    {"expandable", Stored{REG_EXPAND_SZ, Sz(u"%x%").bytes}, ERROR_MORE_DATA, 0, u"%x%"},
    {"binary", Binary("abcdef"), ERROR_MORE_DATA, ERROR_INVALID_DATA, u""},
    {"missing", std::nullopt, ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, u""},
};

class RegistryReadTest : public testing::TestWithParam<ReadCase> {
 protected:
  TempDevice device_;
  RegistryStore store_;
};

INSTANTIATE_TEST_SUITE_P(Cases, RegistryReadTest, testing::ValuesIn(kReadCases), NameField());

TEST_P(RegistryReadTest, AnswersByTypeAndSize) {
  const ReadCase& c = GetParam();
  if (c.existing) {
    Put(*c.existing);
  } else {
    Put(Dword(1), kSubkey, u"other");  // the subkey exists, the value does not
  }
  DWORD number = 0;
  EXPECT_EQ(store_.ReadValue(kSubkey, kName, number), c.number);
  if (c.number == 0) {
    EXPECT_EQ(number, 5u);
  }
  // No row expects this text, so a read that reports success without setting it fails, also where
  // the empty text is expected.
  WideString text = u"unchanged";
  EXPECT_EQ(store_.ReadString(kSubkey, kName, text, 4), c.text);
  if (c.text == 0) {
    EXPECT_EQ(std::u16string(text.begin(), text.end()), c.read);
  }
}

class RegistryStoreTest : public testing::Test {
 protected:
  TempDevice device_;
  RegistryStore store_;

  // Gathers "name=text" in the order the store calls back. The tests compare whole lists, so they
  // depend on that order as well as on the contents.
  std::vector<std::string> Enumerate(DWORD nameCapacity, DWORD textCapacity) {
    std::vector<std::string> seen;
    store_.EnumStringValues(u"List", nameCapacity, textCapacity, [&](WideStringView name, WideStringView text) {
      seen.push_back(platform::ToUtf8(name) + "=" + platform::ToUtf8(text));
    });
    return seen;
  }
};

TEST_F(RegistryStoreTest, MissingSubkeyFailsReadsAndEnumeration) {
  DWORD number = 0;
  EXPECT_EQ(store_.ReadValue(u"Nowhere", kName, number), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(store_.ValueExists(u"Nowhere"));
  EXPECT_FALSE(store_.EnumStringValues(u"Nowhere", 10, 10, [](WideStringView, WideStringView) {}));
}

// No unnamed value is put here, yet the call without a name must answer true: it asks about the
// subkey rather than one value. The long text shows that a value need not fit a number's four
// bytes to be found.
TEST_F(RegistryStoreTest, ValueExistsForAnyTypeAndSize) {
  Put(Dword(1), kSubkey, u"d");
  Put(Sz(u"a longer text than four bytes"), kSubkey, u"s");
  EXPECT_TRUE(store_.ValueExists(kSubkey));
  EXPECT_TRUE(store_.ValueExists(kSubkey, WideStringView(u"d")));
  EXPECT_TRUE(store_.ValueExists(kSubkey, WideStringView(u"S")));  // names ignore case
  EXPECT_FALSE(store_.ValueExists(kSubkey, WideStringView(u"x")));
  store_.DeleteValue(kSubkey, u"s");
  EXPECT_FALSE(store_.ValueExists(kSubkey, WideStringView(u"s")));
}

// With room for 10 characters each, "c" drops out for its text of 28 characters and "a name too
// long" for its 15; 16 and 40 take both. The DWORD "b" is never listed. "d" comes last to show
// that a skipped value does not end the enumeration.
TEST_F(RegistryStoreTest, EnumerationSkipsOtherTypesAndValuesTooLarge) {
  Put(Sz(u"one"), u"List", u"a");
  Put(Dword(3), u"List", u"b");
  Put(Sz(u"this text is longer than ten"), u"List", u"c");
  Put(Sz(u"two"), u"List", u"a name too long");
  Put(Sz(u"three"), u"List", u"d");
  EXPECT_EQ(Enumerate(10, 10), (std::vector<std::string>{"a=one", "d=three"}));
  EXPECT_EQ(Enumerate(16, 40), (std::vector<std::string>{"a=one", "c=this text is longer than ten",
                                                         "a name too long=two", "d=three"}));
}

TEST_F(RegistryStoreTest, BaseMovesEveryCallAndCloseReturnsToTheRoot) {
  // From here on subkeys are taken below Settings, so "{GUID}" means Settings\{GUID}. The slash in
  // "net/mode" belongs to the value's name and opens no further subkey.
  ASSERT_TRUE(store_.OpenBase(u"Settings"));
  EXPECT_EQ(store_.WriteDword(u"{GUID}", u"net/mode", 3, true), 0);
  // A second base is taken from the root, not from the current base.
  ASSERT_TRUE(store_.OpenBase(u"Settings"));
  DWORD mode = 0;
  EXPECT_EQ(store_.ReadValue(u"{GUID}", u"net/mode", mode), 0);
  EXPECT_EQ(mode, 3u);
  // Without a base the same value needs its full path again, as the last read gives it.
  store_.Close();
  EXPECT_EQ(Get(u"Settings\\{GUID}", u"net/mode"), Dword(3));
  EXPECT_EQ(store_.ReadValue(u"Settings\\{GUID}", u"net/mode", mode), 0);
}

// A base that cannot be opened does not leave the one before it in force: the write lands in Where
// under the root, not in Settings\Where.
TEST_F(RegistryStoreTest, FailedBaseLeavesTheRootSoWritesLandThere) {
  ASSERT_TRUE(store_.OpenBase(u"Settings"));
  // Longer than the 255 characters the registry allows for a key's name.
  const std::u16string tooLong(300, u'k');
  EXPECT_FALSE(store_.OpenBase(tooLong));
  EXPECT_EQ(store_.WriteDword(u"Where", u"n", 1, true), 0);
  EXPECT_EQ(Get(u"Where", u"n"), Dword(1));
  EXPECT_EQ(Get(u"Settings\\Where", u"n"), std::nullopt);
}

TEST_F(RegistryStoreTest, BinaryValuesKeepTheirBytesAndType) {
  // The length is given because the first byte is zero and would end a C string: three bytes and
  // the six of "secret" make 9.
  const std::string bytes("\x00\x01\xFFsecret", 9);
  EXPECT_EQ(store_.WriteBinary(kSubkey, kName, bytes.data(), static_cast<DWORD>(bytes.size()), true), 0);
  DWORD type = REG_NONE;
  std::string read;
  // One byte too little room is refused; the read after it has enough.
  EXPECT_EQ(store_.ReadRaw(kSubkey, kName, type, read, 8), ERROR_MORE_DATA);
  EXPECT_EQ(store_.ReadRaw(kSubkey, kName, type, read, 64), 0);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(read, bytes);
}

// The subkey goes with the key inside it, and deleting it a second time fails because nothing is
// left to delete.
TEST_F(RegistryStoreTest, DeletedSubkeyTakesItsValuesAndKeys) {
  Put(Sz(u"x"), u"History", u"0");
  Put(Sz(u"y"), u"History\\Inner", u"0");
  EXPECT_EQ(store_.DeleteSubkey(u"History"), 0);
  EXPECT_FALSE(store_.ValueExists(u"History"));
  EXPECT_NE(store_.DeleteSubkey(u"History"), 0);
}

// The shared store must not hold on to a key of the device it first saw. After the switch the
// value is missing, and 10 is written to the other device; back on the first one the 9 is still
// there, so that write did not reach it.
TEST_F(RegistryStoreTest, FollowsTheDeviceItFinds) {
  RegistryStore& store = RegistryStore::Instance();
  EXPECT_EQ(store.WriteDword(kSubkey, kName, 9, true), 0);
  const std::string other = MakeTempDir();
  platform::SetDeviceRoot(other);
  platform::ReloadRegistry();
  DWORD number = 0;
  EXPECT_EQ(store.ReadValue(kSubkey, kName, number), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(store.WriteDword(kSubkey, kName, 10, true), 0);
  // The first device is put back before the other folder is removed, so that the registry does not
  // stand on a folder that is gone.
  platform::SetDeviceRoot(device_.Root());
  platform::ReloadRegistry();
  RemoveTree(other);
  EXPECT_EQ(store.ReadValue(kSubkey, kName, number), 0);
  EXPECT_EQ(number, 9u);
}

}  // namespace
