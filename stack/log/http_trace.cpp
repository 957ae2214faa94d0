#include "stack/log/http_trace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "stack/log/hidden_texts.h"
#include "stack/log/secret_headers.h"
#include "stack/log/stack_log.h"
#include "stack/log/typed_password.h"

namespace {

bool TracePasses() {
  StackLog* log = GetStackLog();
  return log != nullptr && log->Passes(kLogInformation);
}

void Write(const LogRecord& record, bool rotateFirst = false) {
  if (StackLog* log = GetStackLog()) log->Write(record, rotateFirst);
}

}  // namespace

std::string MaskSecretHeaders(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    const std::size_t colon = line.find(':');
    bool secret = false;
    if (colon != std::string::npos) {
      std::size_t nameEnd = colon;
      while (nameEnd > 0 && (line[nameEnd - 1] == ' ' || line[nameEnd - 1] == '\t')) --nameEnd;
      secret = IsSecretHeaderName(std::string_view(line).substr(0, nameEnd));
    }
    if (secret) {
      std::size_t lineEnd = line.find_first_of("\r\n");
      out.append(line, 0, colon + 1).append(" ****").append(line, lineEnd == std::string::npos ? line.size() : lineEnd);
    } else {
      out.append(line);
    }
    // The head of a request ends at its empty line: the body is not a header text.
    if (line == "\r\n" || line == "\n") {
      out.append(text, end, std::string::npos);
      break;
    }
    at = end;
  }
  return out;
}

void TraceSocketBound(bool bound, const char* localAddress, std::uint16_t localPort) {
  LogRecord record(kLogInformation);
  record << (bound ? "HTTP socket bound on " : "HTTP socket bind failed on ") << localAddress << ":"
         << static_cast<unsigned>(localPort) << "\n";
  Write(record, true);
}

void TraceSent(const char* remote, std::uint16_t remotePort, const char* local, std::uint16_t localPort,
               const std::uint8_t* data, std::uint32_t size, bool holdsPassword) {
  if (!TracePasses()) return;
  const std::string_view sent(reinterpret_cast<const char*>(data), size);
  const std::string masked = MaskSecretHeaders(holdsPassword ? MaskedHttpRequest(sent) : std::string(sent));
  const std::vector<std::uint8_t> shown = DumpedWithHiddenTextsMasked(masked.data(), masked.size());
  LogRecord record(kLogInformation);
  record << "sending to " << remote << ":" << static_cast<unsigned>(remotePort) << " from " << local << ":"
         << static_cast<unsigned>(localPort) << "\t" << size << " bytes\n";
  record.Dump(shown.data(), shown.size());
  Write(record);
}

void TraceReceived(const char* remote, std::uint16_t remotePort, const char* local, std::uint16_t localPort,
                   std::uint32_t count, const std::string& headers, const std::uint8_t* body, std::uint32_t bodySize,
                   bool answersPassword) {
  if (!TracePasses()) return;
  const std::string head =
      WithHiddenTextsMasked(MaskSecretHeaders(answersPassword ? MaskedHttpAnswerHead(headers) : headers));
  LogRecord record(kLogInformation);
  record << "recieved from " << remote << ":" << static_cast<unsigned>(remotePort) << " on " << local << ":"
         << static_cast<unsigned>(localPort) << "\t" << static_cast<unsigned>(count) << " bytes\n"
         << "Headers:\n"
         << head.c_str() << "\r\n";
  if (body != nullptr && bodySize > 0) {
    const std::vector<std::uint8_t> shown = answersPassword
                                                ? MaskedBody(std::min<std::size_t>(bodySize, LogRecord::kMaxWidth))
                                                : DumpedWithHiddenTextsMasked(body, bodySize);
    record.Dump(shown.data(), shown.size());
  }
  Write(record);
}
