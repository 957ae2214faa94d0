// Resource compiler: turns resources/strings/*.txt and resources/data/<TYPE>/<id>.*
// into C++ tables (see platform/sys/resource_data.h). BITMAP and ICON files
// must be PNG or BMP pictures.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Data {
  std::string typeName;
  unsigned typeId;
  unsigned id;
  std::string bytes;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": error: " << what << "\n";
  std::exit(1);
}

std::u16string Utf8To16(const std::string& s, const std::string& where) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    unsigned cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else Fail(where, "invalid UTF-8");
    if (i + extra >= s.size() && extra > 0) Fail(where, "truncated UTF-8");
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) Fail(where, "invalid UTF-8");
      cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Unescape(const std::string& s, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') { out += s[i]; continue; }
    if (++i == s.size()) Fail(where, "lone backslash at the end of the line");
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '0': out += '\0'; break;
      default: Fail(where, std::string("unknown escape \\") + s[i]);
    }
  }
  return out;
}

unsigned ParseId(const std::string& text, const std::string& where) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit))
    Fail(where, "resource id must be a number from 0 to 65535, not '" + text + "'");
  unsigned long v = std::stoul(text);
  if (v > 65535) Fail(where, "resource id out of range");
  return static_cast<unsigned>(v);
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) Fail(p.string(), "cannot read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string U16Literal(const std::u16string& s) {
  std::string out = "u\"";
  for (char16_t c : s) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%04x", static_cast<unsigned>(c));
    out += buf;
    out += "\" u\"";  // keeps a following hex digit from joining the escape
  }
  out += "\"";
  return out;
}

unsigned TypeId(const std::string& name) {
  static const std::map<std::string, unsigned> kTypes = {
      {"BITMAP", 2}, {"ICON", 3}, {"MENU", 4}, {"DIALOG", 5}, {"RCDATA", 10}};
  auto it = kTypes.find(name);
  return it == kTypes.end() ? 0 : it->second;
}

// A ".words" file: 16-bit numbers written in decimal, separated by blanks
// or line ends, '#' starting a comment to the end of the line; compiled to
// little-endian words (the soft-key bar resources are written this way).
std::string WordsToBytes(const std::string& text, const std::string& where) {
  std::string bytes;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      const bool digits = !word.empty() && word.size() <= 5 && std::all_of(word.begin(), word.end(), ::isdigit);
      if (!digits || std::stoul(word) > 65535)
        Fail(where + ":" + std::to_string(number), "a word must be a number from 0 to 65535, not '" + word + "'");
      const unsigned value = static_cast<unsigned>(std::stoul(word));
      bytes += static_cast<char>(value & 0xFF);
      bytes += static_cast<char>(value >> 8);
    }
  }
  return bytes;
}

// Bitmaps and icons are whole PNG or BMP files, checked here so that a
// wrong file fails the build, not the program.
void CheckPicture(const Data& d, const fs::path& file) {
  if (d.typeId != 2 && d.typeId != 3) return;
  const bool png = d.bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
  const bool bmp = d.bytes.compare(0, 2, "BM") == 0;
  if (!png && !bmp) Fail(file.string(), "a BITMAP or ICON resource must be a PNG or BMP picture");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: rescomp OUT.cpp RESOURCE-DIR FILE...\n";
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path root = fs::weakly_canonical(argv[2]);
  std::map<unsigned, std::pair<std::u16string, std::string>> strings;
  std::vector<Data> data;

  for (int i = 3; i < argc; ++i) {
    const fs::path file = fs::weakly_canonical(argv[i]);
    const fs::path rel = file.lexically_relative(root);
    auto part = rel.begin();
    const std::string top = part->string();
    if (top == "strings") {
      std::ifstream in(file);
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        const std::string where = file.string() + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string::npos) Fail(where, "expected id<TAB>text");
        unsigned id = ParseId(line.substr(0, tab), where);
        if (strings.count(id)) Fail(where, "string " + std::to_string(id) + " already defined at " + strings[id].second);
        strings[id] = {Utf8To16(Unescape(line.substr(tab + 1), where), where), where};
      }
    } else if (top == "data") {
      if (std::distance(rel.begin(), rel.end()) != 3) Fail(file.string(), "expected data/<TYPE>/<id>.<ext>");
      ++part;
      const std::string type = part->string();
      Data d{type, TypeId(type), ParseId(file.stem().string(), file.string()), ReadAll(file)};
      if (file.extension() == ".words") d.bytes = WordsToBytes(d.bytes, file.string());
      CheckPicture(d, file);
      if (d.typeId) d.typeName.clear();
      for (const Data& other : data)
        if (other.typeName == d.typeName && other.typeId == d.typeId && other.id == d.id)
          Fail(file.string(), "duplicate resource " + type + " " + std::to_string(d.id));
      data.push_back(std::move(d));
    } else {
      Fail(file.string(), "not under strings/ or data/");
    }
  }
  std::sort(data.begin(), data.end(), [](const Data& a, const Data& b) {
    return std::tie(a.typeName, a.typeId, a.id) < std::tie(b.typeName, b.typeId, b.id);
  });

  std::ofstream o(out.string() + ".tmp");
  o << "// Generated by rescomp from resources/. Do not edit.\n"
       "#include \"platform/sys/resource_data.h\"\n\nnamespace platform::resdata {\n\n";
  for (size_t i = 0; i < data.size(); ++i) {
    o << "static const unsigned char kBlob" << i << "[] = {";
    for (size_t k = 0; k < data[i].bytes.size(); ++k) {
      if (k % 24 == 0) o << "\n  ";
      o << static_cast<unsigned>(static_cast<unsigned char>(data[i].bytes[k])) << ",";
    }
    o << "0};\n";
  }
  o << "\nconst StringEntry kStrings[] = {\n";
  for (auto& [id, entry] : strings)
    o << "  {" << id << ", " << U16Literal(entry.first) << ", " << entry.first.size() << "},\n";
  o << "  {0, nullptr, 0}};\nconst unsigned kStringCount = " << strings.size() << ";\n\n";
  o << "const DataEntry kData[] = {\n";
  for (size_t i = 0; i < data.size(); ++i) {
    const Data& d = data[i];
    o << "  {" << (d.typeName.empty() ? std::string("nullptr") : U16Literal(Utf8To16(d.typeName, d.typeName)))
      << ", " << d.typeId << ", " << d.id << ", kBlob" << i << ", " << d.bytes.size() << "},\n";
  }
  o << "  {nullptr, 0, 0, nullptr, 0}};\nconst unsigned kDataCount = " << data.size() << ";\n\n}\n";
  o.close();
  if (!o) Fail(out.string(), "cannot write");
  fs::rename(out.string() + ".tmp", out);
  return 0;
}
