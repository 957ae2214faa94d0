// The client's reply to a request of the server mode.
#include <cstdio>
#include <cstring>
#include <string>

#include "stack/core/handle_registry.h"
#include "stack/log/stack_log.h"
#include "stack/server/reason_phrases.h"
#include "stack/server/whttp_srv.h"
#include "stack/sys/byte_buffer.h"
#include "stack/sys/sockets.h"

namespace {

// Failures of building the reply text.
enum class BuildResult { kOk, kNoMemory, kInvalid };

bool AppendText(ByteBuffer& out, const std::string& text) {
  return out.Append(text.data(), static_cast<std::uint32_t>(text.size())) == text.size();
}

// `lines` receives the header lines after the status line, as sent.
BuildResult BuildReply(const WpsReplyData& reply, ByteBuffer& out, std::string* statusLine, std::string* lines) {
  // An empty description counts as none, and the phrase of the table steps in.
  const bool described = reply.desc != nullptr && reply.desc[0] != '\0';
  const char* phrase = described ? reply.desc : ReasonPhrase(reply.status);
  // Status 299 fails for want of a phrase but passes with a description. 20 fails either way,
  // since the status line takes three digits.
  if (phrase == nullptr || reply.status < 100 || reply.status > 999) return BuildResult::kInvalid;
  if (reply.data == nullptr && reply.data_size > 0) return BuildResult::kInvalid;
  *statusLine = "HTTP/1.1 " + std::to_string(reply.status) + " " + phrase + "\r\n";
  lines->clear();
  // Without a body no length or type is sent, even when `ct` is given.
  if (reply.data_size > 0) {
    *lines += "Content-Length: " + std::to_string(reply.data_size) + "\r\n";
    if (reply.ct != nullptr && reply.ct[0] != '\0') *lines += std::string("Content-Type: ") + reply.ct + "\r\n";
  }
  // Line ends at the end are cut and one is put back: an empty line in the client's headers would
  // end the head before the Content-Length that follows them.
  std::string extra = reply.hdrs != nullptr ? reply.hdrs : "";
  while (!extra.empty() && (extra.back() == '\r' || extra.back() == '\n')) extra.pop_back();
  if (!extra.empty()) extra += "\r\n";
  out.Clear();
  if (!AppendText(out, *statusLine) || !AppendText(out, extra) || !AppendText(out, *lines) ||
      !AppendText(out, "\r\n") || out.Append(reply.data, reply.data_size) != reply.data_size) {
    return BuildResult::kNoMemory;
  }
  *lines += extra;
  return BuildResult::kOk;
}

}  // namespace

// Builds the reply to the request behind the handle and sends it. The requests of the server share
// m_replyBuffer, so the lock is held from building the text until it is sent. Gives 1 when the
// handle names no request, kWpsNoObject when the buffer is missing or cannot take the text,
// kWpsFailed when the reply is invalid or cannot be sent.
unsigned WHTTP_SRV::Reply(hreq request, const WpsReplyData* reply) {
  ScopedLock hold(&m_replyLock);
  HandleRegistry* registry = GetHandleRegistry();
  const auto* connection = static_cast<const HTTPSrvRequest*>(registry != nullptr ? registry->RequestOf(request) : nullptr);
  if (connection == nullptr) return 1;
  if (m_replyBuffer == nullptr) return kWpsNoObject;
  std::string statusLine;
  std::string lines;
  const BuildResult built = BuildReply(*reply, *m_replyBuffer, &statusLine, &lines);
  if (built == BuildResult::kNoMemory) return kWpsNoObject;
  if (built == BuildResult::kInvalid) return kWpsFailed;
  std::uint32_t size = 0;
  const std::uint8_t* bytes = m_replyBuffer->Data(&size);
  if (SendAllTimeout(connection->Socket(), bytes, static_cast<int>(size), kSrvReceiveTimeoutMs) != 0) return kWpsFailed;

  // Only a reply that went out is logged, and after the send, so the receiver may have it before
  // the log does.
  LogRecord record(kLogWarning);
  record << "Sent reply to " << connection->peer << ":" << static_cast<unsigned>(connection->peerPort) << "\n"
         << "HTTP headers:\n\n" << statusLine.c_str() << lines.c_str() << "\n\n" << "Content:\n\n";
  if (reply->data_size > 0) record.SetRaw(static_cast<int>(reply->data_size)).Text(reinterpret_cast<const char*>(reply->data));
  record << "\n";
  if (StackLog* log = GetStackLog()) log->Write(record, true);
  return 0;
}
