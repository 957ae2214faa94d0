/*
 * Turns each event reported by the push client or the bearer into one JSON object on a line of the
 * standard output. The handlers take attributes and texts from the parsed document, pass them
 * through Readable and Field, and hand the finished line to Print. Lines are built without a lock;
 * only the writing and the count, which the main loop reads through Printed, are guarded by
 * m_lock.
 */
#include "tools/mx-push/push_printer.h"

#include <cstdio>

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "shell/push/push_document.h"
#include "tools/common/standard_output.h"

namespace {

// A pushed text in UTF-8 with its character references decoded and its
// white space collapsed.
std::string Readable(const std::string& text, UINT codePage) {
  WideString wide = NarrowToWide(text, codePage, true);
  CollapseWhitespace(wide, true);
  // Collapsing leaves at most one space at the end, so taking off one character is enough.
  if (!wide.empty() && wide.back() == u' ') wide.pop_back();
  return WideToNarrow(wide, 65001);
}

std::string Field(const char* name, const std::string& value) {
  return JsonString(name) + ":" + JsonString(value);
}

}  // namespace

// Bytes from 0x80 up pass unchanged, so the text has to be UTF-8 already for the line to be UTF-8.
std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

unsigned PushPrinter::Printed() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_printed;
}

void PushPrinter::Print(const std::string& line) {
  std::lock_guard<std::mutex> hold(m_lock);
  // The test and the increment share one lock, so two threads cannot both print the last line
  // allowed; further lines are dropped.
  if (m_limit != 0 && m_printed >= m_limit) return;
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  FlushStandardOutput();
  ++m_printed;
}

// Needs a document whose Indication() is not null.
void PushPrinter::OnServiceIndication(const SiDocument& document) {
  const PushElement& indication = *document.Indication();
  const UINT codePage = document.CodePage();
  const auto attribute = [&](const char* name) { return Readable(indication.Attribute(name), codePage); };
  std::string action = attribute("action");
  // An action that is absent or blank is printed as signal-medium, so a reader of the line always
  // finds one.
  if (action.empty()) action = "signal-medium";
  std::string line = "{" + Field("type", "si") + "," + Field("href", attribute("href")) + "," +
                     Field("si-id", attribute("si-id")) + "," + Field("created", attribute("created")) + "," +
                     Field("si-expires", attribute("si-expires")) + "," + Field("action", action) + "," +
                     Field("text", Readable(indication.text, codePage)) + ",\"items\":[";
  for (std::size_t i = 0; i < document.Items().size(); ++i) {
    const PushElement& item = *document.Items()[i];
    if (i != 0) line += ",";
    line += "{" + Field("class", Readable(item.Attribute("class"), codePage)) + "," +
            Field("text", Readable(item.text, codePage)) + "}";
  }
  Print(line + "]}");
}

void PushPrinter::OnServiceLoading(const SlDocument& document) {
  const PushElement& root = *document.Root();
  const UINT codePage = document.CodePage();
  Print("{" + Field("type", "sl") + "," + Field("root", Readable(root.name, codePage)) + "," +
        Field("href", Readable(root.Attribute("href"), codePage)) + "," +
        Field("action", Readable(root.Attribute("action"), codePage)) + "}");
}

// The id is written as a bare number; a string id without a resource still gives a line, with an
// empty text.
void PushPrinter::OnError(int stringId) {
  const LPCWSTR text = LoadResourceString(static_cast<UINT>(stringId));
  Print("{" + Field("type", "error") + ",\"id\":" + std::to_string(stringId) + "," +
        Field("text", text != nullptr ? WideToNarrow(text, 65001) : "") + "}");
}

void PushPrinter::OnUnreadable(const std::string& reason) {
  // The reason may quote the pushed content type, bytes of any kind: the
  // line stays UTF-8.
  Print("{" + Field("type", "unreadable") + "," + Field("reason", WideToNarrow(NarrowToWide(reason, 65001), 65001)) +
        "}");
}
