/*
 * Writes an HTTP request into a ByteBuffer and searches header texts for a name. BuildRequestText
 * appends the parts in wire order through a Writer, which remembers a failed append, so success is
 * checked once at the end. CONNECT takes its own branch for the request line and Host; after that
 * the methods share the header blocks and the closing empty line. HasHeaderLine works on plain
 * text and needs no buffer.
 */
#include "stack/whttp/request_text.h"

#include <cstdio>
#include <cstring>

#include "stack/sys/byte_buffer.h"
#include "base/text/ascii_no_case.h"

const char* const kHttpMethodTexts[5] = {"GET ", "POST ", "HEAD ", "CONNECT ", "OPTIONS"};

namespace {

class Writer {
 public:
  explicit Writer(ByteBuffer& out) : m_out(out) {}
  Writer& Text(const char* text, std::size_t length) {
    // A short append clears m_ok for good; later calls still run, but Ok() keeps reporting the
    // failure.
    if (length > 0 && m_out.Append(text, static_cast<std::uint32_t>(length)) != length) m_ok = false;
    return *this;
  }
  Writer& Text(const char* text) { return Text(text, std::strlen(text)); }
  Writer& Number(unsigned value) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%u", value);
    return Text(digits, static_cast<std::size_t>(n));
  }
  // A header text without its trailing line ends, then CR LF; nothing when empty.
  Writer& HeaderBlock(const char* text) {
    if (text == nullptr) return *this;
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    if (length == 0) return *this;
    return Text(text, length).Text("\r\n");
  }
  bool Ok() const { return m_ok; }

 private:
  ByteBuffer& m_out;
  bool m_ok = true;
};

}  // namespace

int BuildRequestText(const HttpRequestSpec& spec, bool absolute, ByteBuffer& out) {
  Writer w(out);
  const std::uint16_t defaultPort = spec.secure ? 443 : 80;
  w.Text(kHttpMethodTexts[spec.method]);
  if (spec.method == kMethodConnect) {
    // A tunnel target needs its port spelled out, so the default is written too: "CONNECT
    // example.com:443 HTTP/1.1".
    w.Text(spec.host).Text(":").Number(spec.port != 0 ? spec.port : defaultPort).Text(" HTTP/1.1\r\n");
    w.Text("Host: ").Text(spec.host).Text("\r\n");
  } else {
    if (absolute) {
      w.Text(spec.secure ? "https://" : "http://").Text(spec.host);
      if (spec.port != 0) w.Text(":").Number(spec.port);
    }
    const char* path = spec.path != nullptr && spec.path[0] != '\0' ? spec.path : "/";
    // A target that is just a query gets its slash here: "?q=1" goes out as "/?q=1".
    if (path[0] != '/') w.Text("/");
    w.Text(path).Text(" HTTP/1.1\r\n");
    w.Text("Host: ").Text(spec.host);
    // Host leaves out the default port: for plain HTTP, port 80 gives "Host: a" and port 8080
    // gives "Host: a:8080".
    if (spec.port != 0 && spec.port != defaultPort) w.Text(":").Number(spec.port);
    w.Text("\r\n");
  }
  w.HeaderBlock(spec.sessionHeaders);
  w.HeaderBlock(spec.requestHeaders);
  if (spec.method == kMethodPost) {
    // Written for an empty body as well, so the server sees a length of 0 and does not wait for
    // data.
    w.Text("Content-Length: ").Number(spec.bodySize).Text("\r\n");
    if (spec.contentType != nullptr && spec.contentType[0] != '\0') {
      w.Text("Content-Type: ").Text(spec.contentType).Text("\r\n");
    }
  }
  w.Text("\r\n");
  if (spec.method == kMethodPost && spec.body != nullptr) w.Text(static_cast<const char*>(spec.body), spec.bodySize);
  return w.Ok() ? 0 : 12;
}

bool HasHeaderLine(const char* text, const char* name) {
  if (text == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* line = text; line != nullptr && *line != '\0';) {
    while (*line == '\r' || *line == '\n') ++line;
    // strnlen stops at the terminator, so a last line shorter than the name is not read past its
    // end.
    if (strnlen(line, length) == length && EqualsNoCaseAscii(std::string_view(line, length), name)) {
      const char* at = line + length;
      while (*at == ' ' || *at == '\t') ++at;
      if (*at == ':') return true;
    }
    line = std::strpbrk(line, "\r\n");
  }
  return false;
}
