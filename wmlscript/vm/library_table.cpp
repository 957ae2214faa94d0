#include "wmlscript/vm/library_table.h"

#include <cstring>

namespace wsc {

namespace {

constexpr LibraryFunction kLang[] = {
    {"abs", 1},      {"min", 2},   {"max", 2},    {"parseInt", 1}, {"parseFloat", 1},
    {"isInt", 1},    {"isFloat", 1}, {"maxInt", 0}, {"minInt", 0},  {"float", 0},
    {"exit", 1},     {"abort", 1}, {"random", 1}, {"seed", 1},     {"characterSet", 0}};
constexpr LibraryFunction kFloat[] = {{"int", 1},   {"floor", 1}, {"ceil", 1},     {"pow", 2},
                                      {"round", 1}, {"sqrt", 1},  {"maxFloat", 0}, {"minFloat", 0}};
constexpr LibraryFunction kString[] = {
    {"length", 1},    {"isEmpty", 1},  {"charAt", 2},   {"subString", 3}, {"find", 2},    {"replace", 3},
    {"elements", 2},  {"elementAt", 3}, {"removeAt", 3}, {"replaceAt", 4}, {"insertAt", 4}, {"squeeze", 1},
    {"trim", 1},      {"compare", 2},  {"toString", 1}, {"format", 2}};
constexpr LibraryFunction kUrl[] = {
    {"isValid", 1}, {"getScheme", 1}, {"getHost", 1},    {"getPort", 1},       {"getPath", 1},
    {"getParameters", 1}, {"getQuery", 1}, {"getFragment", 1}, {"getBase", 0}, {"getReferer", 0},
    {"resolve", 2}, {"escapeString", 1}, {"unescapeString", 1}, {"loadString", 2}};
constexpr LibraryFunction kBrowser[] = {{"getVar", 1},     {"setVar", 2},         {"go", 1},     {"prev", 0},
                                        {"newContext", 0}, {"getCurrentCard", 0}, {"refresh", 0}};
constexpr LibraryFunction kDialogs[] = {{"prompt", 2}, {"confirm", 3}, {"alert", 1}};
constexpr LibraryFunction kConsole[] = {{"print", 1}, {"println", 1}};

template <size_t N>
constexpr Library Make(const char* name, const LibraryFunction (&fns)[N]) {
  return Library{name, fns, static_cast<uint32_t>(N)};
}

constexpr Library kLibraries[kLibraryCount] = {
    Make("Lang", kLang),         Make("Float", kFloat),     Make("String", kString), Make("URL", kUrl),
    Make("WMLBrowser", kBrowser), Make("Dialogs", kDialogs), Make("Console", kConsole)};

}  // namespace

const Library* GetLibrary(uint32_t index) { return index < kLibraryCount ? &kLibraries[index] : nullptr; }

bool FindLibraryFunction(const char* library, const char* function, uint32_t& libIndex, uint32_t& fnIndex) {
  for (uint32_t l = 0; l < kLibraryCount; ++l) {
    if (std::strcmp(kLibraries[l].name, library) != 0) continue;
    for (uint32_t f = 0; f < kLibraries[l].count; ++f) {
      if (std::strcmp(kLibraries[l].functions[f].name, function) == 0) {
        libIndex = l;
        fnIndex = f;
        return true;
      }
    }
  }
  return false;
}

}  // namespace wsc
