// The URL, WMLBrowser and Dialogs libraries.
#include <cctype>
#include <cstring>

#include "wmlscript/vm/library_call.h"

namespace wsc {

namespace {

// Splits `text` into the machine's URL parts, each step taking its part off the rest.
void ParseUrl(Machine& m, const char* text) {
  Pool& pool = m.engine->pool;
  UrlParts& u = m.url;
  for (PStr* s : {&u.scheme, &u.host, &u.port, &u.path, &u.parameters, &u.query, &u.fragment})
    PoolFreeBlock(pool, *s);
  u.valid = 1;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < '!' || std::strchr("<>{}|\\^[]`", *p)) u.valid = 0;
  PStr rest = nullptr;
  StrCopy(pool, rest, text);
  if (!StrSplit(pool, u.scheme, rest, "://")) {
    for (const char* s : {"mailto", "news"}) {
      size_t n = std::strlen(s);
      if (rest && std::strncmp(rest, s, n) == 0 && rest[n] == ':') {
        StrCopy(pool, u.scheme, s);
        StrSubstring(pool, rest, rest, n + 1, StrLen(rest));
        break;
      }
    }
  }
  struct Step {
    const char* delim;
    PStr* part;
  } steps[] = {{"#", &u.fragment}, {"?", &u.query}, {";", &u.parameters}};
  for (const Step& st : steps) {
    const char* at = rest ? std::strstr(rest, st.delim) : nullptr;
    if (!at) continue;
    size_t pos = static_cast<size_t>(at - rest);
    StrCopy(pool, *st.part, at + 1);
    StrTruncate(pool, rest, pos);
  }
  if (StrSplit(pool, u.host, rest, "/")) {
    PStr path = rest;
    rest = u.host;
    u.host = nullptr;
    u.path = path;
  }
  const char* colon = rest ? std::strchr(rest, ':') : nullptr;
  if (colon) {
    size_t pos = static_cast<size_t>(colon - rest);
    StrCopy(pool, u.port, colon + 1);
    StrTruncate(pool, rest, pos);
    int32_t port;
    if (u.port && ReadDecimal(u.port, StrLen(u.port), port) && port < 0) u.valid = 0;
  }
  u.host = rest;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool Unreserved(unsigned char c) { return std::isalnum(c) || std::strchr("-_.!~*'()", c); }

// The host's text for a callback, or null when none is set.
template <typename F, typename... A>
const char* Ask(const Callback<F>& cb, A... args) {
  if (!cb.fn) return nullptr;
  return cb.fn(args...);
}

}  // namespace

void CallUrl(LibCall& c, uint32_t fn) {
  ScriptValue* a = c.args;
  Pool& pool = c.pool;
  EngineState& engine = *c.m.engine;
  HostCallbacks& cb = engine.callbacks;
  PStr out = nullptr;
  if (fn <= 7) {
    ParseUrl(c.m, TextOf(a[0]));
    const UrlParts& u = c.m.url;
    const PStr parts[] = {u.scheme, u.host, u.port, u.path, u.parameters, u.query, u.fragment};
    if (fn == 0) ValueSetBool(pool, c.result, u.valid != 0);
    else SetStringResult(c, parts[fn - 1]);
    return;
  }
  switch (fn) {
    case 8: {
      const char* name = CurrentUnit(c.m).name ? CurrentUnit(c.m).name : "";
      SetStringResult(c, name, std::strcspn(name, "#"));
      return;
    }
    case 9: {
      SetStringResult(c, Ask(cb.getReferer, cb.getReferer.user, nullptr, nullptr, &engine));
      return;
    }
    case 10: {
      StrAppendN(pool, out, TextOf(a[0]), a[0].len);
      if (StrLastChar(out) != '/') StrAppendChar(pool, out, '/');
      StrAppendN(pool, out, TextOf(a[1]), a[1].len);
      break;
    }
    case 11: {
      static const char kHex[] = "0123456789ABCDEF";
      for (const unsigned char* p = reinterpret_cast<const unsigned char*>(TextOf(a[0])); *p; ++p) {
        if (Unreserved(*p)) {
          StrAppendChar(pool, out, static_cast<char>(*p));
        } else {
          char esc[3] = {'%', kHex[*p >> 4], kHex[*p & 15]};
          StrAppendN(pool, out, esc, 3);
        }
      }
      break;
    }
    case 12: {
      const char* s = TextOf(a[0]);
      for (size_t k = 0; s[k];) {
        if (s[k] == '%' && s[k + 1] == '%') {
          StrAppendChar(pool, out, '%');
          k += 2;
        } else if (s[k] == '%' && s[k + 1] && s[k + 2] && HexValue(s[k + 1]) >= 0 && HexValue(s[k + 2]) >= 0) {
          StrAppendChar(pool, out, static_cast<char>(HexValue(s[k + 1]) * 16 + HexValue(s[k + 2])));
          k += 3;
        } else {
          StrAppendChar(pool, out, s[k++]);
        }
      }
      break;
    }
    case 13: {
      if (!cb.loadString.fn) return;
      const char* status = nullptr;
      const char* text = cb.loadString.fn(TextOf(a[0]), TextOf(a[1]), &status, cb.loadString.user);
      if (!status || !*status) return;
      PStr lower = nullptr;
      StrLower(pool, lower, status);
      bool invalid = std::strstr(lower, "invalid") != nullptr;
      PoolFreeBlock(pool, lower);
      if (!invalid) SetStringResult(c, text);
      return;
    }
    default: SetError(engine, kErrLibraryIndex); return;
  }
  SetStringResult(c, out);
  PoolFreeBlock(pool, out);
}

void CallBrowser(LibCall& c, uint32_t fn) {
  ScriptValue* a = c.args;
  Pool& pool = c.pool;
  EngineState& engine = *c.m.engine;
  HostCallbacks& cb = engine.callbacks;
  const char* text = nullptr;
  switch (fn) {
    case 0: {
      if (a[0].len) text = Ask(cb.getVar, TextOf(a[0]), cb.getVar.user);
      uint8_t tag = a[0].tag == kTagString || a[0].tag == kTagEmpty ? static_cast<uint8_t>(kTagString) : a[0].tag;
      ValueSetText(pool, c.result, StrLen(text) ? tag : static_cast<uint8_t>(kTagEmpty), text);
      return;
    }
    case 1: {
      if (a[0].len) text = Ask(cb.setVar, TextOf(a[0]), TextOf(a[1]), cb.setVar.user, &engine);
      uint8_t tag = a[1].tag == kTagString || a[1].tag == kTagEmpty ? static_cast<uint8_t>(kTagString) : a[1].tag;
      ValueSetText(pool, c.result, StrLen(text) ? tag : static_cast<uint8_t>(kTagEmpty), text);
      return;
    }
    case 2: text = Ask(cb.go, TextOf(a[0]), cb.go.user); break;
    case 3: text = Ask(cb.prev, cb.prev.user, nullptr, nullptr, &engine); break;
    case 4: text = Ask(cb.newContext, cb.newContext.user, nullptr, nullptr, &engine); break;
    case 5: text = Ask(cb.getCurrentCard, cb.getCurrentCard.user, nullptr, nullptr, &engine); break;
    case 6: text = Ask(cb.refresh, cb.refresh.user, nullptr, nullptr, &engine); break;
    default: SetError(engine, kErrLibraryIndex); return;
  }
  SetStringResult(c, text);
}

void CallDialogs(LibCall& c, uint32_t fn) {
  ScriptValue* a = c.args;
  EngineState& engine = *c.m.engine;
  HostCallbacks& cb = engine.callbacks;
  switch (fn) {
    case 0:
      SetStringResult(c, Ask(cb.prompt, TextOf(a[0]), TextOf(a[1]), cb.prompt.user, &engine));
      return;
    case 1: {
      const char* t = Ask(cb.confirm, TextOf(a[0]), TextOf(a[1]), TextOf(a[2]), cb.confirm.user);
      ValueSetBool(c.pool, c.result, t && *t && *t != '0');
      return;
    }
    case 2: SetStringResult(c, Ask(cb.alert, TextOf(a[0]), cb.alert.user)); return;
    default: SetError(engine, kErrLibraryIndex);
  }
}

}  // namespace wsc
