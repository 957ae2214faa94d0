// The wps_ functions: argument checks, registry look-ups, logging, then the
// stack object's operation.
#include <openssl/ssl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/url/url.h"
#include "stack/core/handle_registry.h"
#include "stack/core/startup.h"
#include "stack/log/hidden_texts.h"
#include "stack/log/http_trace.h"
#include "stack/log/stack_log.h"
#include "stack/log/typed_password.h"
#include "stack/sys/sockets.h"
#include "stack/wps.h"

namespace {

constexpr const char* kDefaultHeaders =
    "Accept-Charset: utf-8, iso-8859-1, iso-10646-ucs-2\r\n"
    "Accept: application/vnd.wap.wmlc, application/vnd.wap.wmlscriptc, image/vnd.wap.wbmp, image/gif\r\n"
    "User-Agent: WAP-Stack-Client/2.6.71.1";
constexpr const char* kDefaultPostType = "application/x-www-form-urlencoded";

bool g_stackStarted = false;

// Codes of a stack operation name its arguments without the handle.
unsigned Forward(unsigned code, unsigned last = 14) { return (code >= 1 && code <= last) ? code + 1 : code; }

void RotateLog() {
  if (StackLog* log = GetStackLog()) log->Rotate();
}

// The record written for a call that ends with a bad-argument code.
class InvalidParameterRecord {
 public:
  InvalidParameterRecord(const char* function, unsigned code) : m_record(kLogInformation) {
    m_record << "Invalid parameter value in function " << function << "(" << code << "):\n";
  }
  ~InvalidParameterRecord() {
    m_record << "\n";
    if (StackLog* log = GetStackLog()) log->Write(m_record);
  }
  InvalidParameterRecord& Ptr(const char* label, const void* p) {
    m_record << "    " << label << ": (" << static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p))
             << ")\n";
    return *this;
  }
  InvalidParameterRecord& Num(const char* label, long value) {
    m_record << "    " << label << ": " << value << "\n";
    return *this;
  }
  // Header text, with the values of credentials and cookies masked as in every other record.
  InvalidParameterRecord& Headers(const char* label, const char* text) {
    return Str(label, text != nullptr ? MaskSecretHeaders(text).c_str() : nullptr);
  }
  InvalidParameterRecord& Str(const char* label, const char* text) {
    m_record << "    " << label << ": ";
    if (text == nullptr) {
      m_record << "(null)";
    } else {
      m_record << "\"" << WithHiddenTextsMasked(text).c_str() << "\"";
    }
    m_record << "\n";
    return *this;
  }

 private:
  LogRecord m_record;
};

bool IsBadArgument(unsigned code) { return code >= 1 && code <= 15; }

// The stack of a registered handle, or null with the code to answer.
Stack* StackOfHandle(hwps wps, unsigned* code) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr || !registry->IsHandle(wps)) {
    *code = kWpsNotRegistered;
    return nullptr;
  }
  ScopedLock hold(registry->Lock());
  if (wps->stack == nullptr) *code = kWpsNotAvailable;
  return wps->stack;
}

Stack* StackOfSession(hses session, unsigned* code) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) {
    *code = kWpsNotRegistered;
    return nullptr;
  }
  ScopedLock hold(registry->Lock());
  if (!registry->IsSession(session)) {
    *code = kWpsNotRegistered;
    return nullptr;
  }
  Stack* stack = session->Handle()->stack;
  if (stack == nullptr) *code = kWpsNotAvailable;
  return stack;
}

Stack* StackOfRequest(hreq request, unsigned* code) {
  HandleRegistry* registry = GetHandleRegistry();
  if (registry == nullptr) {
    *code = kWpsNotRegistered;
    return nullptr;
  }
  ScopedLock hold(registry->Lock());
  IntRequest* found = registry->RequestOf(request);
  if (found == nullptr) {
    *code = kWpsNotRegistered;
    return nullptr;
  }
  Stack* stack = found->Session()->Handle()->stack;
  if (stack == nullptr) *code = kWpsNotAvailable;
  return stack;
}

}  // namespace

bool StackLibraryStarted() { return g_stackStarted; }

unsigned wps_open(hwps* hwps_out, std::uint32_t client, int mode) {
  if (hwps_out == nullptr) {
    InvalidParameterRecord(__func__, 1).Ptr("hwps", hwps_out).Num("client", client).Num("mode", mode);
    return 1;
  }
  *hwps_out = nullptr;
  HandleRegistry* registry = GetHandleRegistry();
  WpsHandle* handle = registry != nullptr ? registry->OpenHandle(client, mode) : nullptr;
  if (handle == nullptr) return kWpsNoObject;
  *hwps_out = handle;
  LogRecord record(kLogError);
  record << "Successful call of wps_open for " << StackModeName(mode) << " mode.\n";
  if (StackLog* log = GetStackLog()) log->Write(record);
  return kWpsOk;
}

unsigned wps_close(hwps wps) {
  HandleRegistry* registry = GetHandleRegistry();
  if (wps == nullptr || registry == nullptr || !registry->CloseHandle(wps)) return kWpsNotRegistered;
  return kWpsOk;
}

unsigned wps_bind(hwps wps, const char* ip, std::uint16_t port) {
  unsigned code = 0;
  Stack* stack = nullptr;
  if (wps == nullptr) {
    code = 1;
  } else if ((stack = StackOfHandle(wps, &code)) == nullptr) {
    code = code == kWpsNotAvailable ? 2 : code;
  } else if (stack->Bind(ip, port) == 0) {
    code = 2;
  }
  if (IsBadArgument(code)) InvalidParameterRecord(__func__, code).Ptr("hwps", wps).Str("ip", ip).Num("port", port);
  return code;
}

unsigned wps_reg_callback_func(hwps wps, int func_id, WpsCallbackFunc func, WpsCallbackFunc* func_old) {
  unsigned code = 0;
  Stack* stack = nullptr;
  if (wps == nullptr) {
    code = 1;
  } else if ((stack = StackOfHandle(wps, &code)) == nullptr) {
    code = code == kWpsNotAvailable ? 2 : code;
  } else if (stack->RegCallbackFunc(func_id, func, func_old) == 0) {
    code = 2;
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord r(__func__, code);
    r.Ptr("hwps", wps).Num("func_id", func_id).Ptr("func", reinterpret_cast<const void*>(func)).Ptr("func_old", func_old);
    if (func_old != nullptr) r.Ptr("*func_old", reinterpret_cast<const void*>(*func_old));
  }
  return code;
}

unsigned wps_connect(hses* hses_out, hwps wps, const char* ga, std::uint16_t gp, const char* session_headers) {
  RotateLog();
  if (hses_out == nullptr) {
    InvalidParameterRecord(__func__, 1)
        .Ptr("hses", hses_out).Ptr("wps", wps).Str("ga", ga).Num("gp", gp).Headers("session_headers", session_headers);
    return 1;
  }
  *hses_out = nullptr;
  unsigned code = 0;
  Stack* stack = wps != nullptr ? StackOfHandle(wps, &code) : nullptr;
  if (wps == nullptr) return kWpsNotRegistered;
  if (stack == nullptr) return code == kWpsNotAvailable ? kWpsFailed : code;
  char resolved[16] = {};
  const char* peer = ga;
  if (ga != nullptr && std::isalpha(static_cast<unsigned char>(ga[0]))) {
    const int error = ResolveHost(ga, resolved);
    if (error == 0) {
      peer = resolved;
    } else {
      LogRecord record(kLogError);
      record << "Can't resolve address [" << ga << "]. Error " << error << " \n";
      if (StackLog* log = GetStackLog()) log->Write(record);
      peer = nullptr;
    }
  }
  IntSession* session = stack->Connect(peer, gp, session_headers);
  if (session == nullptr) return kWpsFailed;
  *hses_out = session;
  return kWpsOk;
}

unsigned wps_disconnect(hses ses) {
  RotateLog();
  if (ses == nullptr) {
    InvalidParameterRecord(__func__, 1).Ptr("ses", ses);
    return 1;
  }
  unsigned code = 0;
  Stack* stack = StackOfSession(ses, &code);
  if (stack == nullptr) return code == kWpsNotAvailable ? kWpsFailed : code;
  return stack->Disconnect(ses) != 0 ? kWpsOk : kWpsFailed;
}

namespace {

// What a proxy or a gateway is sent: the address written from the parts the
// browser's reader of addresses finds, so that it reads the host the client
// chose (passed on as given, http://h:1?@o/ names the host o to a gateway).
// False for a text that reader takes for no http or https address.
bool WrittenUri(const char* uri, std::string* written) {
  Url read;
  if (!read.Parse(uri) || (read.Scheme() != UrlScheme::Http && read.Scheme() != UrlScheme::Https)) return false;
  *written = read.AbsoluteUri();
  return true;
}

unsigned StartRequest(const char* function, hreq* hreq_out, hses session, const char* uri, bool post,
                      const void* data, std::uint32_t data_size, const char* cont_type, const char* headers,
                      std::uint32_t flags) {
  RotateLog();
  unsigned code = 0;
  if (hreq_out == nullptr) {
    code = 1;
  } else if (session == nullptr) {
    code = 2;
  } else if (uri == nullptr) {
    code = 3;
  } else if ((flags & ~std::uint32_t{kWpsRequestHoldsPassword}) != 0) {
    code = post ? 8 : 5;
  }
  if (code == 0) {
    *hreq_out = nullptr;
    Stack* stack = StackOfSession(session, &code);
    std::string written;
    if (stack != nullptr && !WrittenUri(uri, &written)) {
      code = 3;
    } else if (stack != nullptr) {
      const char* sent = headers != nullptr ? headers : kDefaultHeaders;
      const bool holdsPassword = (flags & kWpsRequestHoldsPassword) != 0;
      code =
          Forward(post ? stack->Post(session, written.c_str(), data, data_size,
                                     cont_type != nullptr ? cont_type : kDefaultPostType, sent, hreq_out, holdsPassword)
                       : stack->Get(session, written.c_str(), sent, hreq_out, holdsPassword));
    }
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord r(function, code);
    r.Ptr("hreq", hreq_out).Ptr("session", session);
    // The address of a request that carries a typed password shows its path and query masked.
    if (uri != nullptr && (flags & kWpsRequestHoldsPassword) != 0) {
      r.Str("uri", MaskedAddress(uri).c_str());
    } else {
      r.Str("uri", uri);
    }
    if (post) r.Ptr("data", data).Num("data_size", data_size).Str("cont_type", cont_type);
    r.Headers("headers", headers);
    if (flags != 0) r.Num("flags", static_cast<long>(flags));
  }
  return code;
}

}  // namespace

unsigned wps_get(hreq* hreq_out, hses session, const char* uri, const char* headers, std::uint32_t flags) {
  return StartRequest("wps_get", hreq_out, session, uri, false, nullptr, 0, nullptr, headers, flags);
}

unsigned wps_post(hreq* hreq_out, hses session, const char* uri, const void* data, std::uint32_t data_size,
                  const char* cont_type, const char* headers, std::uint32_t flags) {
  return StartRequest("wps_post", hreq_out, session, uri, true, data, data_size, cont_type, headers, flags);
}

unsigned wps_abort(hreq req) {
  if (req == nullptr) {
    InvalidParameterRecord(__func__, 1).Ptr("hreq", req);
    return 1;
  }
  unsigned code = 0;
  Stack* stack = StackOfRequest(req, &code);
  if (stack == nullptr) return code == kWpsNotAvailable ? kWpsFailed : code;
  return stack->Abort(req) != 0 ? kWpsOk : kWpsFailed;
}

unsigned wps_reply(hreq req, const WpsReplyData* rdata) {
  unsigned code = 0;
  if (req == nullptr) {
    code = 1;
  } else if (rdata == nullptr) {
    code = 2;
  } else if (Stack* stack = StackOfRequest(req, &code)) {
    code = Forward(stack->Reply(req, rdata), 15);
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord r(__func__, code);
    r.Ptr("hreq", req).Ptr("rdata", rdata);
    if (rdata != nullptr) {
      r.Num("rdata->status", rdata->status).Str("rdata->desc", rdata->desc).Headers("rdata->hdrs", rdata->hdrs);
      r.Ptr("rdata->data", rdata->data).Num("rdata->data_size", rdata->data_size).Str("rdata->ct", rdata->ct);
    }
  }
  return code;
}

unsigned wps_get_prm(hwps wps, int layer, int prm_id, std::uint32_t* val) {
  unsigned code = 0;
  if (wps == nullptr) {
    code = 1;
  } else if (val == nullptr) {
    code = 3;
  } else if (Stack* stack = StackOfHandle(wps, &code)) {
    code = Forward(stack->GetPrm(layer, prm_id, val), 15);
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord r(__func__, code);
    r.Ptr("hwps", wps).Num("layer", layer).Num("prm_id", prm_id).Ptr("val", val);
    if (val != nullptr) r.Num("*val", static_cast<long>(*val));
  }
  return code;
}

unsigned wps_set_prm(hwps wps, int layer, int prm_id, std::uint32_t val) {
  unsigned code = 0;
  if (wps == nullptr) {
    code = 1;
  } else if (Stack* stack = StackOfHandle(wps, &code)) {
    code = Forward(stack->SetPrm(layer, prm_id, val), 15);
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord(__func__, code)
        .Ptr("hwps", wps).Num("layer", layer).Num("prm_id", prm_id).Num("val", static_cast<long>(val));
  }
  return code;
}

unsigned wps_get_prm_ptr(hwps wps, int layer, int prm_id, void* ptr, std::uint32_t* size) {
  unsigned code = 0;
  if (wps == nullptr) {
    code = 1;
  } else if (Stack* stack = StackOfHandle(wps, &code)) {
    code = Forward(stack->GetPrmPtr(layer, prm_id, ptr, size), 15);
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord r(__func__, code);
    r.Ptr("hwps", wps).Num("layer", layer).Num("prm_id", prm_id).Ptr("ptr", ptr).Ptr("size", size);
    if (size != nullptr) r.Num("*size", static_cast<long>(*size));
  }
  return code;
}

unsigned wps_set_prm_ptr(hwps wps, int layer, int prm_id, const void* ptr, std::uint32_t size) {
  unsigned code = 0;
  if (wps == nullptr) {
    code = 1;
  } else if (Stack* stack = StackOfHandle(wps, &code)) {
    code = Forward(stack->SetPrmPtr(layer, prm_id, ptr, size), 15);
  }
  if (IsBadArgument(code)) {
    InvalidParameterRecord(__func__, code)
        .Ptr("hwps", wps).Num("layer", layer).Num("prm_id", prm_id).Ptr("ptr", ptr).Num("size", static_cast<long>(size));
  }
  return code;
}

unsigned wps_get_req_prm(hreq req, int prm_id, std::uint32_t* val) {
  if (req == nullptr || prm_id != 0 || val == nullptr) return 1;
  unsigned code = 0;
  Stack* stack = StackOfRequest(req, &code);
  if (stack == nullptr) return code == kWpsNotAvailable ? kWpsNotAvailable : 1;
  const unsigned rc = stack->GetPrm(kWpsLayerUdp, 2, val);
  if (rc == 0) return 0;
  if (rc != 1) return 1;
  return stack->GetRequestPrm(req, prm_id, val) == 0 ? 0 : 1;
}

unsigned wps_read(hreq req, void* buf, std::uint32_t size, std::uint32_t* length) {
  unsigned code = 0;
  Stack* stack = StackOfRequest(req, &code);
  if (code == kWpsNotRegistered) return code;
  if (buf == nullptr && size != 0) return 2;
  if (length == nullptr) return 4;
  if (stack == nullptr) return kWpsNotAvailable;
  *length = size;
  return stack->ReadRequestData(req, buf, length);
}

unsigned wps_init_log(const WpsLogPrm* prm) {
  StackLog* log = GetStackLog();
  if (log == nullptr) return kWpsFailed;
  log->Open("", 0, 0);
  unsigned code = 0;
  if (prm == nullptr) return 0;
  if (prm->path == nullptr) {
    code = 1;
  } else {
    const int level = prm->level >= 1 && prm->level <= 4 ? prm->level : 0;
    if (!log->Open(prm->path, level, prm->split)) code = kWpsFailed;
  }
  log->ForgetHiddenWhenOff();
  // The log is off at this point unless the call succeeded: the record only
  // reaches a log that was switched on by an earlier call.
  if (IsBadArgument(code)) {
    InvalidParameterRecord(__func__, code)
        .Ptr("prm", prm).Str("prm->path", prm->path).Num("prm->level", prm->level).Num("prm->split", prm->split);
  }
  return code;
}

unsigned wps_hide_in_log(std::uint32_t client, const WpsHiddenText* texts, std::uint32_t count) {
  StackLog* log = GetStackLog();
  if (log == nullptr) return 0;
  if (texts == nullptr && count > 0) return 2;
  std::vector<HiddenTexts::Text> kept;
  // Nothing is copied for a log that keeps nothing; the texts are copied
  // once, so that no stale copy is left where the vector grew.
  if (log->Level() != 0) {
    kept.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (texts[i].data == nullptr || texts[i].size == 0) continue;
      kept.push_back({std::string(static_cast<const char*>(texts[i].data), texts[i].size), texts[i].decoded != 0});
    }
  }
  log->Hide(client, kept.empty() ? nullptr : std::make_shared<const HiddenTexts>(std::move(kept)));
  return 0;
}

void StartTlsLibrary() {
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
}

unsigned wps_startup() {
  // Only the TLS library's base, which registers its clean-up at exit now,
  // ahead of the stack's own: the stack's handles are then closed before the
  // library is cleaned up. The fork handlers are the cheapest step that
  // starts it; a call with no step returns at once.
  OPENSSL_init_crypto(OPENSSL_INIT_ATFORK, nullptr);
  g_stackStarted = true;
  return SocketLibraryStart() == 0 ? kWpsOk : kWpsSocketLibrary;
}

unsigned wps_cleanup() {
  if (HandleRegistry* registry = GetHandleRegistry()) registry->CloseAll();
  g_stackStarted = false;
  return SocketLibraryStop() == 0 ? kWpsOk : kWpsSocketLibrary;
}

namespace {

void CleanupAtExit() { wps_cleanup(); }

// The library starts with the program and cleans up at exit.
[[maybe_unused]] const bool g_libraryStarted = [] {
  wps_startup();
  std::atexit(&CleanupAtExit);
  return true;
}();

}  // namespace
