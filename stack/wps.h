// The stack's flat function interface: handles for a stack of one transport
// mode, its session towards one peer and the requests on that session.
// Results come back through registered callbacks on the stack's own threads.
#pragma once

#include <cstdint>

struct WpsHandle;
class IntSession;
// Never defined: a request handle holds a serial number, not an address. The
// number is never given to another request, so a callback about a request
// that has ended can never be taken for a later one.
struct WpsRequestHandle;

using hwps = WpsHandle*;
using hses = IntSession*;
using hreq = WpsRequestHandle*;

// Transport modes of wps_open.
enum WpsMode : int {
  kWpsModeCL = 0,
  kWpsModeCO = 1,
  kWpsModePushCL = 4,
  kWpsModeHttp = 10,
  kWpsModeHttps = 11,
  kWpsModeServerHttp = 20,
};

// Result codes of every wps_ function; 1 to 6 name the position of a bad argument.
constexpr unsigned kWpsOk = 0;
constexpr unsigned kWpsNotAvailable = 16;
constexpr unsigned kWpsNoObject = 18;
constexpr unsigned kWpsSocketLibrary = 19;
constexpr unsigned kWpsNotRegistered = 20;
constexpr unsigned kWpsFailed = 21;
constexpr unsigned kWpsTlsRefused = 22;

// Callback identifiers of wps_reg_callback_func.
enum WpsCallbackId : int {
  kWpsCbSessionEvent = 0,
  kWpsCbResult = 1,
  kWpsCbPush = 2,
  kWpsCbWtpPdu = 3,
  kWpsCbServerRequest = 4,
  kWpsCbHttpEvent = 5,
  kWpsCbCertCheck = 6,
  kWpsCbClientCertQuery = 7,
  kWpsCallbackCount = 8,
};

// Called with the identifier, the request or session concerned, the client
// value given to wps_open and the event record (valid only during the call).
using WpsCallbackFunc = void (*)(int func_id, void* object, std::uint32_t client, void* record);

// Why a request failed without a response, beside the failure's status
// byte; numbered apart from the wps_ function codes, so that a client can
// keep both in one place.
enum WpsError : std::uint32_t {
  kWpsErrorNone = 0,
  kWpsErrorHeadTooLarge = 30,     // the response head passed its bound
  kWpsErrorBodyTooLarge = 31,     // the body as received passed its bound
  kWpsErrorDecodedTooLarge = 32,  // the body passed its bound once decoded
  kWpsErrorHeadTimeout = 33,      // the head did not end within its deadline
  kWpsErrorResponseTimeout = 34,  // the response did not end within its deadline
  kWpsErrorBadStatus = 35,        // the status code is outside 100 to 599
  kWpsErrorCertificate = 36,      // the server's certificate was refused
  kWpsErrorReplyCut = 37,         // the gateway's reply did not fit in one datagram
  kWpsErrorGatewayTimeout = 38,   // the WAP gateway did not answer in time
  kWpsErrorGatewayRefused = 39,   // the WAP gateway refused the session
  kWpsErrorGatewayGarbled = 40,   // the WAP gateway's answer could not be read
  kWpsErrorUndecodable = 41,      // the body's content coding could not be undone (damaged data)
  // Pushes that could not be read as far as their headers (the push record's error).
  kWpsErrorPushShort = 42,           // it ends before its headers length does
  kWpsErrorPushHeadersPastEnd = 43,  // its headers run past its end
  kWpsErrorPushNotPush = 44,         // a datagram of the push peer that is no Push PDU
  kWpsErrorPushTooLarge = 45,        // it did not fit in the datagram the stack receives
};

// Identifier 1: the result of a request. Failures carry no data, the type
// "text/plain", empty headers and a status chosen by the transport.
struct WpsResultData {
  const std::uint8_t* data;  // null whenever data_size is 0
  std::uint32_t data_size;
  const char* ct;
  const char* hdrs;
  std::uint32_t status;  // WSP status byte
  std::uint32_t error;   // a WpsError for a failure that has a name of its own, else 0
};

// Identifier 2: a push; `value` is 0, or the abort reason of an aborted push.
// A push that could not be read carries no data, an empty type and headers,
// and the error that says why (else 0); with kWpsErrorPushNotPush `value`
// is the datagram's PDU type octet.
struct WpsPushData {
  const std::uint8_t* data;
  std::uint32_t data_size;
  const char* ct;
  const char* hdrs;
  std::uint32_t value;
  std::uint32_t error;
};

// Identifier 0: connection-oriented session events.
enum WpsSessionEventKind : std::int32_t {
  kWpsSessionConnected = 0,
  kWpsSessionRedirected = 1,
  kWpsSessionDisconnectedByUser = 2,
  kWpsSessionDisconnected = 3,
};
struct WpsSessionEvent {
  std::int32_t event;
  const char* text;  // the new peer address for a redirect, else ""
  std::int32_t value;
};
// The value of a disconnection (event 3): the reason, among them these.
enum WpsDisconnectReason : std::int32_t {
  kWpsReasonNoResponse = 8,        // the gateway never answered
  kWpsReasonProtocolError = 0xE0,  // an answer that could not be read
  kWpsReasonConnectError = 0xE5,   // the gateway refused the session
};
// The failure that the reason of a disconnection or of a method's abort
// names; kWpsErrorNone for the others.
inline WpsError WpsReasonError(std::int32_t reason) {
  switch (reason) {
    case kWpsReasonNoResponse: return kWpsErrorGatewayTimeout;
    case kWpsReasonProtocolError: return kWpsErrorGatewayGarbled;
    case kWpsReasonConnectError: return kWpsErrorGatewayRefused;
    default: return kWpsErrorNone;
  }
}

// Identifier 3: WTP PDU trace.
struct WpsWtpPduEvent {
  std::uint32_t psn;
  std::int32_t length;
  std::int32_t flags;  // first octet without its continue bit; 0x000, 0x100 sent, 0x180 received
};

// Identifier 5: HTTP progress.
enum WpsHttpEventKind : std::uint32_t {
  kWpsHttpAboutToSend = 0,
  kWpsHttpSent = 1,
  kWpsHttpReceived = 2,
};
struct WpsHttpEvent {
  std::uint32_t kind;
  std::uint32_t count;          // bytes sent so far (kind 1) or received so far (kind 2)
  std::uint32_t header_length;  // kind 2: length of the response head, 0 while incomplete
  const char* headers;          // kind 2: the response head, null while incomplete
};

// Identifier 6: one certificate of the server's chain. `accept` comes in as
// the TLS library's verdict; the client may clear it to refuse the server.
struct WpsCertCheck {
  std::uint32_t reserved;
  const std::uint8_t* der;
  std::uint32_t der_length;
  std::uint32_t accept;
  std::int32_t error;
  std::int32_t depth;
  std::int32_t chain_length;
};

// Identifier 7: whether to present the configured client certificate.
struct WpsClientCertQuery {
  std::uint32_t reserved;
  std::uint32_t use;
};

struct WpsLogPrm {
  const char* path;
  std::int32_t level;  // 1 to 4 switch the log on
  std::uint32_t split;
};

// A text the log never shows (wps_hide_in_log): `size` bytes at `data`.
struct WpsHiddenText {
  const void* data;
  std::uint32_t size;
  // Not 0: also hidden where it stands once the traced bytes are
  // percent-decoded (either case of the digits), as an address or a form
  // body carries it.
  std::uint32_t decoded;
};

// Identifier 4: a request received by the server mode. The callback gets a
// copy; only `more` is taken back (set it to 0 to stop reading the body).
enum WpsServerMethod : std::int32_t {
  kWpsSrvGet = 0,
  kWpsSrvPost = 1,
  kWpsSrvHead = 2,
  kWpsSrvOptions = 4,
};
struct WpsServerRequest {
  const char* peer_addr;
  std::uint32_t peer_port;
  std::int32_t method;
  const char* uri;
  const char* hdrs;  // the request head without its empty line
  const std::uint8_t* data;  // the body bytes received so far
  std::uint32_t data_size;
  const char* ct;  // lower case, or null
  std::int32_t more;  // 1 while more body bytes are expected
};

struct WpsReplyData {
  std::int32_t status;
  const char* desc;
  const char* hdrs;
  const std::uint8_t* data;
  std::uint32_t data_size;
  const char* ct;
};

// Layer 5 (TLS) parameters of an HTTPS handle, in DER form (format 0);
// the size passed with them is the record's sizeof.
struct WpsCertKeyPrm {
  std::int32_t format;
  const std::uint8_t* cert;
  std::int32_t cert_length;
  std::int32_t key_type;
  const std::uint8_t* key;
  std::int32_t key_length;
};
struct WpsCertPrm {
  std::int32_t format;
  const std::uint8_t* cert;
  std::int32_t cert_length;
};

// Parameter layers and the HTTP layer's identifiers.
enum WpsLayer : int { kWpsLayerUdp = 0, kWpsLayerWtp = 2, kWpsLayerWsp = 3, kWpsLayerHttp = 4, kWpsLayerTls = 5 };
enum WpsHttpPrm : int {
  kWpsHttpBudget = 2,
  kWpsHttpResponseTimeout = 3,
  kWpsHttpChunkLimit = 4,
  kWpsHttpProxyBypass = 5,
  // The bounds of every response (0: none); past one the request fails with
  // the matching WpsError. Sizes in bytes, deadlines in milliseconds.
  kWpsHttpHeadLimit = 8,         // all heads of a response, default 65536
  kWpsHttpBodyLimit = 9,         // the body as received, default 20 MiB
  kWpsHttpDecodedLimit = 10,     // the body with its content coding undone, default 20 MiB
  kWpsHttpHeadDeadline = 11,     // the request sent to the head's end, default 60000
  kWpsHttpResponseDeadline = 12, // the request's start to the response's end, default 600000
};
enum WpsTlsPrm : int { kWpsTlsClientCert = 0, kWpsTlsTrustedCa = 1 };
// Layer 2 (WTP); the timers in seconds, bit 31 choosing the second variant.
enum WpsWtpPrm : int {
  kWpsWtpSegmentation = 0,
  kWpsWtpFirstGroup = 1,
  kWpsWtpLaterGroup = 2,
  kWpsWtpMaxPdu = 3,
  kWpsWtpTimerR = 4,
  kWpsWtpTimerA = 5,
  kWpsWtpTimerW = 6,
};
// Layer 3 (WSP) of a connectionless handle, beside the encoding version (0):
// how long a request waits for its reply before the stack ends it as timed
// out, in milliseconds; 60000 by default, 0 refused (every wait is bounded).
enum WpsWspPrm : int { kWpsWspRequestTimeout = 11 };

unsigned wps_open(hwps* hwps_out, std::uint32_t client, int mode);
unsigned wps_close(hwps wps);
unsigned wps_bind(hwps wps, const char* ip, std::uint16_t port);
unsigned wps_reg_callback_func(hwps wps, int func_id, WpsCallbackFunc func, WpsCallbackFunc* func_old);
unsigned wps_connect(hses* hses_out, hwps wps, const char* ga, std::uint16_t gp, const char* session_headers);
unsigned wps_disconnect(hses ses);
// Flags of wps_get and wps_post.
enum WpsRequestFlag : std::uint32_t {
  // The request carries what the user typed into a password field, in the
  // path or query of its address or in its body: the log shows those bytes
  // as '*' (the host stays).
  kWpsRequestHoldsPassword = 1,
};
// A flag not named above is refused with the position of `flags`.
unsigned wps_get(hreq* hreq_out, hses session, const char* uri, const char* headers, std::uint32_t flags = 0);
unsigned wps_post(hreq* hreq_out, hses session, const char* uri, const void* data, std::uint32_t data_size,
                  const char* cont_type, const char* headers, std::uint32_t flags = 0);
unsigned wps_abort(hreq req);
unsigned wps_reply(hreq req, const WpsReplyData* rdata);
unsigned wps_get_prm(hwps wps, int layer, int prm_id, std::uint32_t* val);
unsigned wps_set_prm(hwps wps, int layer, int prm_id, std::uint32_t val);
unsigned wps_get_prm_ptr(hwps wps, int layer, int prm_id, void* ptr, std::uint32_t* size);
unsigned wps_set_prm_ptr(hwps wps, int layer, int prm_id, const void* ptr, std::uint32_t size);
unsigned wps_get_req_prm(hreq req, int prm_id, std::uint32_t* val);
unsigned wps_read(hreq req, void* buf, std::uint32_t size, std::uint32_t* length);
unsigned wps_init_log(const WpsLogPrm* prm);
// What the user typed into password fields, in each form a trace may show it
// in: every line of the log (a request's or an answer's, its text and its
// dumps) shows each byte of each text as '*', whatever the requests were
// flagged with. `count` texts given by `client` (its number of wps_open)
// replace those it gave before; none forgets them. The log keeps them only
// while it is on: switching it off forgets them all, and nothing given while
// it is off is kept. 2 for null `texts` with a count, 0 otherwise.
unsigned wps_hide_in_log(std::uint32_t client, const WpsHiddenText* texts, std::uint32_t count);
unsigned wps_startup();
unsigned wps_cleanup();
