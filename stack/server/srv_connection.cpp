// One connection of the server mode: read the request, hand it to the client
// while body bytes come, or answer a bad request with an error page.
#include <algorithm>
#include <cstdio>
#include <string>

#include "stack/log/stack_log.h"
#include "stack/server/reason_phrases.h"
#include "stack/server/request_head.h"
#include "stack/server/whttp_srv.h"
#include "stack/sys/byte_buffer.h"
#include "stack/sys/sockets.h"

namespace {

constexpr std::uint32_t kReceiveSize = 1512;

void WriteLog(const LogRecord& record, bool rotateFirst = false) {
  if (StackLog* log = GetStackLog()) log->Write(record, rotateFirst);
}

LogRecord& Peer(LogRecord& record, const HTTPSrvRequest* request) {
  return record << request->peer << ":" << static_cast<unsigned>(request->peerPort) << "\n";
}

// The client gets a copy; only its answer on `more` is taken back.
int RaiseServerRequest(const HTTPSrvRequest* request, const WpsServerRequest& record) {
  // Loaded once, so that the check and the call use the same function even if another is
  // registered meanwhile.
  const WpsCallbackFunc function = request->callbacks->functions[kWpsCbServerRequest].load();
  if (function == nullptr) return record.more;
  WpsServerRequest copy = record;
  function(kWpsCbServerRequest, request->Handle(), request->callbacks->client, &copy);
  return copy.more;
}

}  // namespace

// Runs one connection to its end: each piece received joins `body`, the head is parsed once it is
// complete, and from then on the client is called after each piece that keeps within the limits,
// with the whole body so far. An errorStatus set on the way ends the loop and becomes the error
// page. False means that the connection was orphaned during the callback; the other ends give
// true.
bool WHTTP_SRV::Serve(Connection* connection) {
  const HTTPSrvRequest* request = connection->request;
  {
    LogRecord record(kLogWarning);
    Peer(record << "New session with ", request);
    WriteLog(record);
  }
  ByteBuffer* body = ByteBuffer::Create(kReceiveSize);
  if (body == nullptr) return true;
  HttpResponseInfo info;
  // -1 stands for no declared length, apart from 0, which declares an empty body.
  info.contentLength = -1;
  WpsServerRequest record{request->peer, request->peerPort, 0, nullptr, nullptr, nullptr, 0, nullptr, 1};
  // `record` will point into head, uri and info, so they live outside the loop, as long as the
  // record does.
  std::string head;
  std::string uri;
  bool headComplete = false;
  int errorStatus = 0;
  for (;;) {
    std::uint8_t chunk[kReceiveSize];
    // Goes in as the room in `chunk` and comes back as the bytes received, 0 when the peer has
    // ended its side.
    int got = static_cast<int>(sizeof chunk);
    if (RecvTimeout(connection->socket, kSrvReceiveTimeoutMs, chunk, &got) != 0) break;
    // Woken by the server's close: the client hears nothing more of this request.
    if (m_stopping) break;
    const auto length = static_cast<std::uint32_t>(got);
    // Growing by doubling keeps a large body from being copied at every piece.
    if (body->Capacity() - body->Size() < length && !body->Reserve(std::max(length, body->Size()))) break;
    if (body->Append(chunk, length) != length) break;
    bool more = got > 0;
    if (!headComplete && got > 0) {
      LogRecord trace(kLogWarning);
      Peer(trace << "Received " << got << " bytes from ", request);
      const int parsed = ParseRequestHead(head, *body, info);
      headComplete = parsed == 0 && info.headerLength > 0;
      // Until the head is complete everything in `body` counts as head, so one that never ends is
      // refused too. Afterwards the body bytes are no part of the measure.
      const bool tooLong = headComplete ? static_cast<std::uint32_t>(info.headerLength) > kSrvMaxHeadBytes
                                        : body->Size() > kSrvMaxHeadBytes;
      if (parsed != 0 || tooLong) {
        trace.SetHexDump(got).Dump(chunk, static_cast<std::size_t>(got));
        WriteLog(trace);
        errorStatus = 400;
        break;
      }
      // Nothing is raised or logged for half a head; the next piece is added and the search starts
      // over.
      if (!headComplete) continue;
      trace << "HTTP headers:\n\n" << head.c_str() << "\n\n";
      if (body->Size() > 0) trace.Text("Content:\n\n").Dump(*body);
      WriteLog(trace, true);
      errorStatus = ParseRequestLine(head, &record.method, &uri);
      // A declared body beyond the limit is refused before any of it is read.
      if (errorStatus == 0 && info.contentLength > 0 &&
          static_cast<std::uint32_t>(info.contentLength) > kSrvMaxBodyBytes) {
        errorStatus = 413;
      }
      if (errorStatus != 0) break;
      record.uri = uri.c_str();
      record.hdrs = head.c_str();
      record.ct = info.contentType.empty() ? nullptr : info.contentType.c_str();
    }
    if (headComplete) {
      // Needed besides the check of the declared length, since a body may come without one.
      if (body->Size() > kSrvMaxBodyBytes) {
        errorStatus = 413;
        break;
      }
      // A declared length of 0 is a complete, empty body.
      more = record.method == kWpsSrvPost && got > 0 &&
             (info.contentLength < 0 || body->Size() < static_cast<std::uint32_t>(info.contentLength));
      record.data = body->Size() > 0 ? body->Data() : nullptr;
      // With 100 bytes declared and 3 received, more is 1. If the peer then leaves, got is 0 and
      // the same 3 bytes are raised again with more 0.
      record.data_size = body->Size();
      record.more = more ? 1 : 0;
      const int answer = RaiseServerRequest(request, record);
      // The callback may have closed the server, so on this path neither the request nor the
      // connection is touched again.
      if (connection->orphaned) {
        ByteBuffer::Release(nullptr, body);
        return false;
      }
      more = more && answer != 0;
    }
    if (!more) break;
  }
  if (errorStatus != 0) SendErrorPage(request, errorStatus);
  ByteBuffer::Release(nullptr, body);
  return true;
}

void WHTTP_SRV::SendErrorPage(const HTTPSrvRequest* request, int status) {
  const char* phrase = ReasonPhrase(status);
  char head[160];
  char page[160];
  // The longest phrase Serve can ask for, "Request Entity Too Large", makes a head of 85
  // characters and a page of 61, so neither is cut and the lengths returned are those of the text.
  const int headLength = std::snprintf(head, sizeof head,
                                       "HTTP/1.1 %u %s\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n",
                                       static_cast<unsigned>(status), phrase);
  const int pageLength = std::snprintf(page, sizeof page, "<html><body>\t<p>\t\t%s\t</p></body></html>", phrase);
  const std::string reply = std::string(head, static_cast<std::size_t>(headLength)) +
                            std::string(page, static_cast<std::size_t>(pageLength));
  {
    ScopedLock hold(&m_replyLock);
    SendAllTimeout(request->Socket(), reply.data(), static_cast<int>(reply.size()), kSrvReceiveTimeoutMs);
  }
  LogRecord record(kLogWarning);
  Peer(record << "Sent error reply to ", request) << "HTTP headers:\n\n" << head << "Content:\n\n" << page;
  WriteLog(record);
}
