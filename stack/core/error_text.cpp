#include "stack/core/error_text.h"

#include "stack/wps.h"

const char* WpsErrorText(std::uint32_t error) {
  switch (error) {
    case kWpsErrorHeadTooLarge: return "the response head is larger than allowed";
    case kWpsErrorBodyTooLarge: return "the response is larger than allowed";
    case kWpsErrorDecodedTooLarge: return "the response is larger than allowed once decompressed";
    case kWpsErrorHeadTimeout: return "the server did not finish the response head in time";
    case kWpsErrorResponseTimeout: return "the server did not finish the response in time";
    case kWpsErrorBadStatus: return "the status code is outside 100 to 599";
    case kWpsErrorCertificate: return "the server's certificate was refused";
    case kWpsErrorReplyCut: return "the gateway's reply did not fit in one datagram";
    case kWpsErrorUndecodable: return "the content could not be decoded: its compressed data is damaged";
    case kWpsErrorPushShort: return "a push that ends before its headers length";
    case kWpsErrorPushHeadersPastEnd: return "a push whose headers run past its end";
    case kWpsErrorPushNotPush: return "a datagram that is no Push PDU";
    case kWpsErrorPushTooLarge: return "a push larger than a datagram the stack receives";
    default: return "";
  }
}
