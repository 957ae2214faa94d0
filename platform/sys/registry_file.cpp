#include "platform/sys/registry_file.h"

#include <cstdio>
#include <sstream>

#include "platform/sys/quoted_text.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

constexpr const char kHeader[] = "marlix-registry 1";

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

std::u16string Lower(const std::u16string& s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToLower16(c);
  return out;
}

void Write(const RegistryKey& key, std::vector<const RegistryKey*>& path, std::ostringstream& out, std::size_t& lines) {
  if (!path.empty()) {
    out << "key";
    for (const RegistryKey* part : path) out << ' ' << Quote(part->name);
    out << '\n';
    ++lines;
  }
  for (const RegistryValue& value : key.values) {
    out << "value " << value.type << ' ' << Quote(value.name) << ' ' << Hex(value.data) << '\n';
    ++lines;
  }
  for (const auto& [lower, child] : key.children) {
    path.push_back(child.get());
    Write(*child, path, out, lines);
    path.pop_back();
  }
}

}  // namespace

std::string SerializeRegistry(const RegistryKey& root) {
  std::ostringstream out;
  out << kHeader << '\n';
  std::vector<const RegistryKey*> path;
  std::size_t lines = 0;
  Write(root, path, out, lines);
  out << "end " << lines << '\n';
  return out.str();
}

std::optional<std::unique_ptr<RegistryKey>> ParseRegistry(const std::string& text) {
  auto root = std::make_unique<RegistryKey>();
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  RegistryKey* current = root.get();
  std::size_t lines = 0;
  while (std::getline(in, line)) {
    LineReader reader(line);
    auto word = reader.Word();
    if (!word) return std::nullopt;
    if (*word == "end") {
      auto count = reader.Word();
      if (!count || *count != std::to_string(lines) || !reader.AtEnd()) return std::nullopt;
      if (std::getline(in, line)) return std::nullopt;  // nothing may follow the end
      return root;
    }
    ++lines;
    if (*word == "key") {
      current = root.get();
      while (!reader.AtEnd()) {
        auto name = reader.Quoted();
        if (!name || name->empty()) return std::nullopt;
        auto& child = current->children[Lower(*name)];
        if (!child) {
          child = std::make_unique<RegistryKey>();
          child->name = *name;
        }
        current = child.get();
      }
      if (current == root.get()) return std::nullopt;
    } else if (*word == "value") {
      auto type = reader.Word();
      auto name = reader.Quoted();
      auto data = reader.Word();
      if (!type || !name || !data || !reader.AtEnd()) return std::nullopt;
      auto bytes = Unhex(*data);
      char* end = nullptr;
      unsigned long typeNumber = std::strtoul(type->c_str(), &end, 10);
      if (!bytes || *end != '\0' || typeNumber > 0xFFFFFFFFul) return std::nullopt;
      current->values.push_back({*name, static_cast<DWORD>(typeNumber), *bytes});
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // no end line: the file was cut off
}

}  // namespace platform
