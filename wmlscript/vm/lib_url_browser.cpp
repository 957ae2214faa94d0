// The URL, WMLBrowser and Dialogs libraries.
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "base/url/unreserved.h"
#include "base/url/url.h"
#include "wmlscript/vm/library_call.h"

namespace wsc {

namespace {

bool IsSchemeChar(unsigned char c, bool first) {
  return std::isalpha(c) || (!first && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
}

// Splits `text` into the machine's URL parts the way the standard reads an
// absolute or a relative URL: scheme ":" ["//" host [":" port]] path
// [";" parameters] ["?" query] ["#" fragment]. The path keeps its slash.
void ParseUrl(Machine& m, const char* text, size_t len) {
  Pool& pool = m.engine->pool;
  UrlParts& u = m.url;
  for (PStr* s : {&u.scheme, &u.host, &u.port, &u.path, &u.parameters, &u.query, &u.fragment})
    PoolFreeBlock(pool, *s);
  u.valid = 1;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < '!' || std::strchr("<>{}|\\^[]`", c)) u.valid = 0;
  }
  auto find = [&](char c, size_t from, size_t to) {
    const void* at = from < to ? std::memchr(text + from, c, to - from) : nullptr;
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text) : to;
  };
  auto take = [&](PStr& part, size_t from, size_t to) { StrCopyN(pool, part, text + from, to - from); };
  size_t end = find('#', 0, len);
  if (end < len) take(u.fragment, end + 1, len);
  size_t query = find('?', 0, end);
  if (query < end) take(u.query, query + 1, end);
  end = query;

  size_t at = 0;
  size_t colon = find(':', 0, end);
  bool scheme = colon < end && colon > 0 && find('/', 0, colon) == colon;
  for (size_t i = 0; scheme && i < colon; ++i) scheme = IsSchemeChar(static_cast<unsigned char>(text[i]), i == 0);
  if (scheme) {
    take(u.scheme, 0, colon);
    at = colon + 1;
  }
  if (end - at >= 2 && text[at] == '/' && text[at + 1] == '/') {
    size_t authority = at + 2;
    at = find('/', authority, end);
    size_t semicolon = find(';', authority, at);
    at = semicolon < at ? semicolon : at;
    size_t hostStart = authority;
    for (size_t i = authority; i < at; ++i)
      if (text[i] == '@') hostStart = i + 1;
    size_t portColon = find(':', hostStart, at);
    take(u.host, hostStart, portColon);
    if (portColon < at) {
      take(u.port, portColon + 1, at);
      int32_t port;
      if (u.port && ReadDecimal(u.port, StrLen(u.port), port) && port < 0) u.valid = 0;
    }
  }
  size_t semicolon = find(';', at, end);
  take(u.path, at, semicolon);
  if (semicolon < end) take(u.parameters, semicolon + 1, end);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string_view Span(const ScriptValue& v) { return std::string_view(TextOf(v), v.len); }

// `embedded` taken against `base` as the browser takes a link against its
// page; invalid when either is no URL the browser can resolve.
void Resolve(LibCall& c, std::string_view base, std::string_view embedded) {
  try {
    Url url;
    if (!url.Parse(base) || !url.ResolveRelative(embedded)) return;
    std::string text = url.GetPart(UrlPart::Whole);
    const char* fragment = url.GetPart(UrlPart::Fragment);
    if (fragment && *fragment) text.append("#").append(fragment);
    SetStringResult(c, text.data(), text.size());
  } catch (const std::bad_alloc&) {
    SetError(*c.m.engine, kErrOutOfMemory);
  }
}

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
  TextBuilder out(pool);
  if (fn <= 7) {
    ParseUrl(c.m, TextOf(a[0]), a[0].len);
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
    case 10:
      Resolve(c, Span(a[0]), Span(a[1]));
      return;
    case 11: {
      static const char kHex[] = "0123456789ABCDEF";
      for (const unsigned char* p = reinterpret_cast<const unsigned char*>(TextOf(a[0])); *p; ++p) {
        if (IsUrlUnreserved(*p)) {
          out.Append(static_cast<char>(*p));
        } else {
          char esc[3] = {'%', kHex[*p >> 4], kHex[*p & 15]};
          out.Append(esc, 3);
        }
      }
      break;
    }
    case 12: {
      const char* s = TextOf(a[0]);
      for (size_t k = 0; s[k];) {
        if (s[k] == '%' && s[k + 1] == '%') {
          out.Append('%');
          k += 2;
        } else if (s[k] == '%' && s[k + 1] && s[k + 2] && HexValue(s[k + 1]) >= 0 && HexValue(s[k + 2]) >= 0) {
          out.Append(static_cast<char>(HexValue(s[k + 1]) * 16 + HexValue(s[k + 2])));
          k += 3;
        } else {
          out.Append(s[k++]);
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
  if (out.Ok()) SetStringResult(c, out.Text(), out.Length());
  else SetError(engine, kErrOutOfMemory);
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
