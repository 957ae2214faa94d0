#include "platform/sys/registry_file.h"

// The digest's own functions, not the one-shot SHA256(), which looks the
// algorithm up through the library's providers: setting those up cost more
// than reading the whole registry, on every start.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/sys/quoted_text.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

// Files of form 1 had no checks and named a value's key only by the key
// line above it; form 2 is what is written now.
constexpr const char kHeaderChecked[] = "marlix-registry 2";
constexpr const char kHeaderPlain[] = "marlix-registry 1";
constexpr std::size_t kCheckLength = 8;

std::string Quote(const std::u16string& text) { return QuoteText(ToUtf8(text)); }

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out.empty() ? "-" : out;
}

// A reader over one line: every read answers nothing past the end.
class LineReader {
 public:
  explicit LineReader(const std::string& line) : line_(line) {}
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= line_.size();
  }
  std::optional<std::string> Word() {
    SkipBlanks();
    std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') ++pos_;
    if (start == pos_) return std::nullopt;
    return line_.substr(start, pos_ - start);
  }
  std::optional<std::u16string> Quoted() {
    SkipBlanks();
    if (pos_ >= line_.size() || line_[pos_] != '"') return std::nullopt;
    std::string out;
    for (++pos_; pos_ < line_.size(); ++pos_) {
      char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        WideString wide = ToWide(out);
        return std::u16string(wide.begin(), wide.end());
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++pos_ >= line_.size()) return std::nullopt;
      if (line_[pos_] == 'x') {
        if (pos_ + 2 >= line_.size()) return std::nullopt;
        int high = HexDigit(line_[pos_ + 1]), low = HexDigit(line_[pos_ + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        pos_ += 2;
      } else {
        out += line_[pos_];
      }
    }
    return std::nullopt;
  }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  void SkipBlanks() {
    while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  }
  const std::string& line_;
  std::size_t pos_ = 0;
};

std::optional<std::string> Unhex(const std::string& text) {
  if (text == "-") return std::string();
  if (text.size() % 2) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = LineReader::HexDigit(text[i]), low = LineReader::HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

// A decimal number of at most 32 bits.
std::optional<std::size_t> Decimal(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long long value = std::stoull(text);
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::size_t>(value);
}

std::u16string Lower(const std::u16string& s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToLower16(c);
  return out;
}

// The first four bytes of the text's SHA-256 as eight hex digits: a flipped
// bit or a cut anywhere in the line changes it.
std::string CheckOf(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, text.data(), text.size());
  SHA256_Final(digest, &context);
  char out[kCheckLength + 1];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
  return std::string(out, kCheckLength);
}

void PutLine(std::ostringstream& out, const std::string& record) { out << CheckOf(record) << ' ' << record << '\n'; }

// The record a checked line holds, when its check holds.
std::optional<std::string> CheckedRecord(const std::string& line) {
  if (line.size() <= kCheckLength + 1 || line[kCheckLength] != ' ') return std::nullopt;
  std::string record = line.substr(kCheckLength + 1);
  if (line.compare(0, kCheckLength, CheckOf(record)) != 0) return std::nullopt;
  return record;
}

struct Record {
  enum Kind { kKey, kValue, kEnd } kind = kKey;
  std::vector<std::u16string> path;
  RegistryValue value;
  std::size_t count = 0;
};

// "key" and the names of its path; "value", type, name, data and (in the
// checked form) the names of its key's path; "end" and the count of lines.
std::optional<Record> ParseRecord(const std::string& text, bool pathOnValue) {
  LineReader reader(text);
  auto word = reader.Word();
  if (!word) return std::nullopt;
  Record record;
  if (*word == "end") {
    auto count = reader.Word();
    auto number = count ? Decimal(*count) : std::nullopt;
    if (!number || !reader.AtEnd()) return std::nullopt;
    record.kind = Record::kEnd;
    record.count = *number;
    return record;
  }
  if (*word == "value") {
    auto type = reader.Word();
    auto name = reader.Quoted();
    auto data = reader.Word();
    auto bytes = data ? Unhex(*data) : std::nullopt;
    auto typeNumber = type ? Decimal(*type) : std::nullopt;
    if (!typeNumber || !name || !bytes) return std::nullopt;
    record.kind = Record::kValue;
    record.value = {*name, static_cast<DWORD>(*typeNumber), *bytes};
    if (!pathOnValue) return reader.AtEnd() ? std::optional<Record>(record) : std::nullopt;
  } else if (*word != "key") {
    return std::nullopt;
  }
  while (!reader.AtEnd()) {
    auto name = reader.Quoted();
    if (!name || name->empty()) return std::nullopt;
    record.path.push_back(*name);
  }
  if (record.kind == Record::kKey && record.path.empty()) return std::nullopt;
  return record;
}

std::string PathText(const std::vector<std::u16string>& path) {
  std::string text;
  for (const std::u16string& name : path) text += (text.empty() ? "" : "\\") + ToUtf8(name);
  return text;
}

// What a line that could not be used held, as far as its names still read.
std::string Describe(std::size_t number, const std::string& line, bool checked) {
  const std::string text = checked && line.size() > kCheckLength + 1 ? line.substr(kCheckLength + 1) : line;
  std::string what = "an unreadable record";
  if (auto record = ParseRecord(text, checked)) {
    if (record->kind == Record::kKey) {
      what = "the key " + PathText(record->path);
    } else if (record->kind == Record::kValue) {
      what = "the value " + QuoteText(ToUtf8(record->value.name));
      if (!record->path.empty()) what += " of " + PathText(record->path);
    } else {
      what = "the end line";
    }
  }
  return "line " + std::to_string(number) + ": " + what;
}

RegistryKey& Ensure(RegistryKey& root, const std::vector<std::u16string>& path) {
  RegistryKey* node = &root;
  for (const std::u16string& name : path) {
    auto& child = node->children[Lower(name)];
    if (!child) {
      child = std::make_unique<RegistryKey>();
      child->name = name;
    }
    node = child.get();
  }
  return *node;
}

void PutValue(RegistryKey& key, RegistryValue value) {
  const std::u16string lower = Lower(value.name);
  for (RegistryValue& existing : key.values) {
    if (Lower(existing.name) == lower) {
      existing = std::move(value);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

void Write(const RegistryKey& key, std::vector<std::u16string>& path, std::ostringstream& out, std::size_t& lines) {
  std::string pathText;
  for (const std::u16string& name : path) pathText += ' ' + Quote(name);
  if (!path.empty()) {
    PutLine(out, "key" + pathText);
    ++lines;
  }
  for (const RegistryValue& value : key.values) {
    PutLine(out, "value " + std::to_string(value.type) + ' ' + Quote(value.name) + ' ' + Hex(value.data) + pathText);
    ++lines;
  }
  for (const auto& [lower, child] : key.children) {
    path.push_back(child->name);
    Write(*child, path, out, lines);
    path.pop_back();
  }
}

// Reads the records after the header line. `checked`: every line carries its
// check and every value its path; else values go to the key line above them.
void ReadRecords(const std::vector<std::string>& lines, bool checked, RegistryReading& reading) {
  RegistryKey& root = *reading.root;
  RegistryKey* current = &root;
  std::size_t records = 0;
  bool ended = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t number = i + 1;
    if (ended) {
      reading.losses.push_back("line " + std::to_string(number) + ": text after the end line");
      continue;
    }
    std::optional<Record> record;
    if (checked) {
      if (auto text = CheckedRecord(line)) record = ParseRecord(*text, true);
    } else {
      record = ParseRecord(line, false);
    }
    if (!record) {
      ++records;
      reading.losses.push_back(Describe(number, line, checked));
      // Unchecked values below a damaged key line have no key they surely belong to.
      if (!checked && line.rfind("value ", 0) != 0) current = nullptr;
      continue;
    }
    switch (record->kind) {
      case Record::kEnd:
        ended = true;
        if (record->count != records) {
          reading.losses.push_back("line " + std::to_string(number) + ": the end line counts " +
                                   std::to_string(record->count) + " records, the file holds " +
                                   std::to_string(records));
        }
        break;
      case Record::kKey:
        ++records;
        current = &Ensure(root, record->path);
        break;
      case Record::kValue:
        ++records;
        if (checked) {
          PutValue(Ensure(root, record->path), std::move(record->value));
        } else if (current != nullptr) {
          PutValue(*current, std::move(record->value));
        } else {
          reading.losses.push_back(Describe(number, line, false) + " under a damaged key line");
        }
        break;
    }
  }
  if (!ended) reading.losses.push_back("the file ends early, after line " + std::to_string(lines.size()));
}

}  // namespace

std::string SerializeRegistry(const RegistryKey& root) {
  std::ostringstream out;
  out << kHeaderChecked << '\n';
  std::vector<std::u16string> path;
  std::size_t lines = 0;
  Write(root, path, out, lines);
  PutLine(out, "end " + std::to_string(lines));
  return out.str();
}

RegistryReading ParseRegistry(const std::string& text) {
  RegistryReading reading{std::make_unique<RegistryKey>(), {}};
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  if (lines.empty()) {
    reading.losses.push_back("the file is empty");
    return reading;
  }
  bool checked = lines[0] == kHeaderChecked;
  if (!checked && lines[0] != kHeaderPlain) {
    reading.losses.push_back("line 1: the header");
    // Which form the rest has, its lines tell.
    for (std::size_t i = 1; i < lines.size() && !checked; ++i) checked = CheckedRecord(lines[i]).has_value();
  }
  ReadRecords(lines, checked, reading);
  return reading;
}

}  // namespace platform
