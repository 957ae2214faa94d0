/*
 * Holds the well-known WSP names and codes and builds from them the tables the header encoder and
 * decoder search. Fields, content types and parameters differ between encoding versions 1.2 to
 * 1.5, so WspTablesFor builds four sets on first use and returns the one asked for; the other
 * tables are the same for each version. The Find functions walk a table from the front and return
 * the first match or null. Row order therefore decides which of several codes or names wins, and
 * current codes are placed before older ones.
 */
#include "stack/wsp/wsp_tables.h"

#include <vector>

#include "stack/wsp/wsp_version.h"

namespace {

// The largest field code in the table is 0x4A, so 0xFF cannot be mistaken for a real one.
constexpr uint8_t kNo = 0xFF;  // the field does not exist in that version

// Each well-known field once: its codes in WSP 1.2, 1.3, 1.4 and 1.5, the
// older codes by which the decoder still names it (searched after every
// field's own code, so the encoder never uses them), and how its value is
// encoded from text and decoded to text.
struct FieldRow {
  std::string_view name;
  // Indexed by version - kWspEncoding12. Accept-Charset, for example, is 0x01 in 1.2 and 0x3B from
  // 1.3 on.
  uint8_t code[4];
  // Not tied to a version: MakeVersion adds them wherever the field has a code of its own. Unused
  // places hold kNo.
  uint8_t older[2];
  // kNone here or in the decoder means that this direction has no conversion. User-Agent, for
  // example, can be encoded from text but not decoded to it.
  WspFieldEncoder encoder;
  WspFieldDecoder decoder;
};

using E = WspFieldEncoder;
using D = WspFieldDecoder;
// clang-format off
constexpr FieldRow kFieldRows[] = {
    {"Accept", {0x00, 0x00, 0x00, 0x00}, {kNo, kNo}, E::kAccept, D::kNone},
    {"Accept-Charset", {0x01, 0x3B, 0x3B, 0x3B}, {kNo, kNo}, E::kAcceptCharset, D::kNone},
    {"Accept-Encoding", {0x02, 0x3C, 0x3C, 0x3C}, {kNo, kNo}, E::kAcceptEncoding, D::kNone},
    {"Accept-Language", {0x03, 0x03, 0x03, 0x03}, {kNo, kNo}, E::kAcceptLanguage, D::kNone},
    {"Accept-Ranges", {0x04, 0x04, 0x04, 0x04}, {kNo, kNo}, E::kNone, D::kAcceptRanges},
    {"Age", {0x05, 0x05, 0x05, 0x05}, {kNo, kNo}, E::kNone, D::kInteger},
    {"Allow", {0x06, 0x06, 0x06, 0x06}, {kNo, kNo}, E::kAllow, D::kAllow},
    {"Authorization", {0x07, 0x07, 0x07, 0x07}, {kNo, kNo}, E::kCredentials, D::kNone},
    {"Cache-Control", {0x08, 0x3D, 0x47, 0x47}, {0x08, 0x3D}, E::kCacheControl, D::kCacheControl},
    {"Connection", {0x09, 0x09, 0x09, 0x09}, {kNo, kNo}, E::kConnection, D::kConnection},
    {"Content-Encoding", {0x0B, 0x0B, 0x0B, 0x0B}, {kNo, kNo}, E::kContentEncoding, D::kContentEncoding},
    {"Content-Language", {0x0C, 0x0C, 0x0C, 0x0C}, {kNo, kNo}, E::kContentLanguage, D::kContentLanguage},
    {"Content-Length", {0x0D, 0x0D, 0x0D, 0x0D}, {kNo, kNo}, E::kInteger, D::kInteger},
    {"Content-Location", {0x0E, 0x0E, 0x0E, 0x0E}, {kNo, kNo}, E::kText, D::kText},
    {"Content-MD5", {0x0F, 0x0F, 0x0F, 0x0F}, {kNo, kNo}, E::kContentMd5, D::kContentMd5},
    {"Content-Range", {0x10, 0x3E, 0x3E, 0x3E}, {0x10, kNo}, E::kContentRange, D::kContentRange},
    {"Content-Type", {0x11, 0x11, 0x11, 0x11}, {kNo, kNo}, E::kContentType, D::kContentType},
    {"Date", {0x12, 0x12, 0x12, 0x12}, {kNo, kNo}, E::kDate, D::kDate},
    {"ETag", {0x13, 0x13, 0x13, 0x13}, {kNo, kNo}, E::kNone, D::kText},
    {"Expires", {0x14, 0x14, 0x14, 0x14}, {kNo, kNo}, E::kDate, D::kDate},
    {"From", {0x15, 0x15, 0x15, 0x15}, {kNo, kNo}, E::kText, D::kNone},
    {"Host", {0x16, 0x16, 0x16, 0x16}, {kNo, kNo}, E::kText, D::kNone},
    {"If-Modified-Since", {0x17, 0x17, 0x17, 0x17}, {kNo, kNo}, E::kDate, D::kNone},
    {"If-Match", {0x18, 0x18, 0x18, 0x18}, {kNo, kNo}, E::kText, D::kNone},
    {"If-None-Match", {0x19, 0x19, 0x19, 0x19}, {kNo, kNo}, E::kText, D::kNone},
    {"If-Range", {0x1A, 0x1A, 0x1A, 0x1A}, {kNo, kNo}, E::kIfRange, D::kNone},
    {"If-Unmodified-Since", {0x1B, 0x1B, 0x1B, 0x1B}, {kNo, kNo}, E::kDate, D::kNone},
    {"Location", {0x1C, 0x1C, 0x1C, 0x1C}, {kNo, kNo}, E::kNone, D::kText},
    {"Last-Modified", {0x1D, 0x1D, 0x1D, 0x1D}, {kNo, kNo}, E::kDate, D::kDate},
    {"Max-Forwards", {0x1E, 0x1E, 0x1E, 0x1E}, {kNo, kNo}, E::kInteger, D::kNone},
    {"Pragma", {0x1F, 0x1F, 0x1F, 0x1F}, {kNo, kNo}, E::kPragma, D::kPragma},
    {"Proxy-Authenticate", {0x20, 0x20, 0x20, 0x20}, {kNo, kNo}, E::kNone, D::kChallenge},
    {"Proxy-Authorization", {0x21, 0x21, 0x21, 0x21}, {kNo, kNo}, E::kCredentials, D::kNone},
    {"Range", {0x23, 0x23, 0x23, 0x23}, {kNo, kNo}, E::kRange, D::kNone},
    {"Referer", {0x24, 0x24, 0x24, 0x24}, {kNo, kNo}, E::kText, D::kNone},
    {"Retry-After", {0x25, 0x25, 0x25, 0x25}, {kNo, kNo}, E::kNone, D::kRetryAfter},
    {"Server", {0x26, 0x26, 0x26, 0x26}, {kNo, kNo}, E::kNone, D::kText},
    {"Transfer-Encoding", {0x27, 0x27, 0x27, 0x27}, {kNo, kNo}, E::kTransferEncoding, D::kTransferEncoding},
    {"Upgrade", {0x28, 0x28, 0x28, 0x28}, {kNo, kNo}, E::kText, D::kText},
    {"User-Agent", {0x29, 0x29, 0x29, 0x29}, {kNo, kNo}, E::kText, D::kNone},
    {"Vary", {0x2A, 0x2A, 0x2A, 0x2A}, {kNo, kNo}, E::kNone, D::kVary},
    {"Via", {0x2B, 0x2B, 0x2B, 0x2B}, {kNo, kNo}, E::kText, D::kText},
    {"Warning", {0x2C, 0x2C, 0x2C, 0x2C}, {kNo, kNo}, E::kNone, D::kWarning},
    {"WWW-Authenticate", {0x2D, 0x2D, 0x2D, 0x2D}, {kNo, kNo}, E::kNone, D::kChallenge},
    {"Content-Disposition", {0x2E, 0x2E, 0x45, 0x45}, {0x2E, kNo}, E::kNone, D::kContentDisposition},
    {"X-Wap-Application-Id", {0x2F, 0x2F, 0x2F, 0x2F}, {kNo, kNo}, E::kApplicationId, D::kApplicationId},
    {"X-Wap-Content-URI", {0x30, 0x30, 0x30, 0x30}, {kNo, kNo}, E::kText, D::kText},
    {"X-Wap-Initiator-URI", {0x31, 0x31, 0x31, 0x31}, {kNo, kNo}, E::kText, D::kText},
    {"Accept-Application", {0x32, 0x32, 0x32, 0x32}, {kNo, kNo}, E::kAcceptApplication, D::kAcceptApplication},
    {"Bearer-Indication", {0x33, 0x33, 0x33, 0x33}, {kNo, kNo}, E::kInteger, D::kInteger},
    {"Push-Flag", {0x34, 0x34, 0x34, 0x34}, {kNo, kNo}, E::kNone, D::kPushFlag},
    {"Profile", {0x35, 0x35, 0x35, 0x35}, {kNo, kNo}, E::kText, D::kText},
    {"Profile-Diff", {0x36, 0x36, 0x36, 0x36}, {kNo, kNo}, E::kProfileDiff, D::kProfileDiff},
    {"Profile-Warning", {0x37, 0x37, 0x44, 0x44}, {0x37, kNo}, E::kNone, D::kProfileWarning},
    {"Expect", {kNo, 0x38, 0x38, kNo}, {kNo, kNo}, E::kExpect, D::kNone},
    // WSP 1.5 gave Expect a code and a value form of its own, which the encoder
    // sends as text.
    {"Expect", {kNo, kNo, kNo, 0x48}, {0x38, kNo}, E::kNone, D::kNone},
    {"X-Wap-Tod", {kNo, 0x3F, 0x3F, 0x3F}, {kNo, kNo}, E::kNone, D::kDate},
    {"Content-ID", {kNo, 0x40, 0x40, 0x40}, {kNo, kNo}, E::kContentId, D::kContentId},
    {"Set-Cookie", {kNo, 0x41, 0x41, 0x41}, {kNo, kNo}, E::kNone, D::kSetCookie},
    {"Encoding-Version", {kNo, 0x43, 0x43, 0x43}, {kNo, kNo}, E::kNone, D::kEncodingVersion},
    {"X-WAP-Security", {kNo, kNo, 0x46, 0x46}, {kNo, kNo}, E::kNone, D::kSecurity},
    {"X-Wap-Loc-Invocation", {kNo, kNo, kNo, 0x49}, {kNo, kNo}, E::kNone, D::kNone},
    {"X-Wap-Loc-Delivery", {kNo, kNo, kNo, 0x4A}, {kNo, kNo}, E::kNone, D::kNone},
};
// clang-format on

// Well-known content types; the versions add codes up to 0x34, 0x36, 0x3F and 0x4B.
constexpr WspCode kContentTypes[] = {
    {"*/*", 0x00},
    {"text/*", 0x01},
    {"text/html", 0x02},
    {"text/plain", 0x03},
    {"text/x-hdml", 0x04},
    {"text/x-ttml", 0x05},
    {"text/x-vCalendar", 0x06},
    {"text/x-vCard", 0x07},
    {"text/vnd.wap.wml", 0x08},
    {"text/vnd.wap.wmlscript", 0x09},
    {"text/vnd.wap.wta-event", 0x0A},
    {"multipart/*", 0x0B},
    {"multipart/mixed", 0x0C},
    {"multipart/form-data", 0x0D},
    {"multipart/byteranges", 0x0E},
    {"multipart/alternative", 0x0F},
    {"application/*", 0x10},
    {"application/java-vm", 0x11},
    {"application/x-www-form-urlencoded", 0x12},
    {"application/x-hdmlc", 0x13},
    {"application/vnd.wap.wmlc", 0x14},
    {"application/vnd.wap.wmlscriptc", 0x15},
    {"application/vnd.wap.wta-eventc", 0x16},
    {"application/vnd.wap.uaprof", 0x17},
    {"application/vnd.wap.wtls-ca-certificate", 0x18},
    {"application/vnd.wap.wtls-user-certificate", 0x19},
    {"application/x-x509-ca-cert", 0x1A},
    {"application/x-x509-user-cert", 0x1B},
    {"image/*", 0x1C},
    {"image/gif", 0x1D},
    {"image/jpeg", 0x1E},
    {"image/tiff", 0x1F},
    {"image/png", 0x20},
    {"image/vnd.wap.wbmp", 0x21},
    {"application/vnd.wap.multipart.*", 0x22},
    {"application/vnd.wap.multipart.mixed", 0x23},
    {"application/vnd.wap.multipart.form-data", 0x24},
    {"application/vnd.wap.multipart.byteranges", 0x25},
    {"application/vnd.wap.multipart.alternative", 0x26},
    {"application/xml", 0x27},
    {"text/xml", 0x28},
    {"application/vnd.wap.wbxml", 0x29},
    {"application/x-x968-cross-cert", 0x2A},
    {"application/x-x968-ca-cert", 0x2B},
    {"application/x-x968-user-cert", 0x2C},
    {"text/vnd.wap.si", 0x2D},
    {"application/vnd.wap.sic", 0x2E},
    {"text/vnd.wap.sl", 0x2F},
    {"application/vnd.wap.slc", 0x30},
    {"text/vnd.wap.co", 0x31},
    {"application/vnd.wap.coc", 0x32},
    {"application/vnd.wap.multipart.related", 0x33},
    {"application/vnd.wap.sia", 0x34},
    {"text/vnd.wap.connectivity-xml", 0x35},
    {"application/vnd.wap.connectivity-wbxml", 0x36},
    {"application/pkcs7-mime", 0x37},
    {"application/vnd.wap.hashed-certificate", 0x38},
    {"application/vnd.wap.signed-certificate", 0x39},
    {"application/vnd.wap.cert-response", 0x3A},
    {"application/xhtml+xml", 0x3B},
    {"application/wml+xml", 0x3C},
    {"text/css", 0x3D},
    {"application/vnd.wap.mms-message", 0x3E},
    {"application/vnd.wap.rollover-certificate", 0x3F},
    {"application/vnd.wap.locc+wbxml", 0x40},
    {"application/vnd.wap.loc+xml", 0x41},
    {"application/vnd.syncml.dm+wbxml", 0x42},
    {"application/vnd.syncml.dm+xml", 0x43},
    {"application/vnd.syncml.notification", 0x44},
    {"application/vnd.wap.xhtml+xml", 0x45},
    {"application/vnd.wv.csp.cir", 0x46},
    {"application/vnd.oma.dd+xml", 0x47},
    {"application/vnd.oma.drm.message", 0x48},
    {"application/vnd.oma.drm.content", 0x49},
    {"application/vnd.oma.drm.rights+xml", 0x4A},
    {"application/vnd.oma.drm.rights+wbxml", 0x4B},
};
// How many rows of kContentTypes each version sees, one more than its last code: 0x34 gives 0x35.
// This works because the rows stand in code order from 0x00 without a gap, so a new type must go
// at the end and raise the counts of the versions that know it.
constexpr size_t kContentTypeCount[4] = {0x35, 0x37, 0x40, 0x4C};

// Kept apart from kContentTypes because these codes start at 0x0201 and are not cut by version. A
// caller has to search this table separately.
constexpr WspCode kRegisteredContentTypes[] = {
    {"application/vnd.uplanet.cacheop-wbxml", 0x0201},
    {"application/vnd.uplanet.signal", 0x0202},
    {"application/vnd.uplanet.alert-wbxml", 0x0203},
    {"application/vnd.uplanet.list-wbxml", 0x0204},
    {"application/vnd.uplanet.listcmd-wbxml", 0x0205},
    {"application/vnd.uplanet.channel-wbxml", 0x0206},
    {"application/vnd.uplanet.provisioning-status-uri", 0x0207},
    {"x-wap.multipart/vnd.uplanet.header-set", 0x0208},
    {"application/vnd.uplanet.bearer-choice-wbxml", 0x0209},
    {"application/vnd.phonecom.mmc-wbxml", 0x020A},
    {"application/vnd.nokia.syncset+wbxml", 0x020B},
    {"image/x-up-wpng", 0x020C},
};

// Parameters: the plain name, the name in the multipart/related table, the
// code, the type, the first version, which tables hold it, and whether 1.4
// and later list it behind the newer codes.
enum Scope : uint8_t { kPlain = 1, kRelated = 2, kBoth = 3 };
// One row can feed both parameter tables. A row that belongs to one of them leaves the name for
// the other empty, and its scope keeps it out of there.
struct ParamRow {
  std::string_view name;
  std::string_view relatedName;
  uint8_t code;
  WspParamType type;
  // There is no last version: a parameter stays in the tables of later versions once it has
  // appeared.
  int since;
  // Tested as bits, so kBoth (3) matches kPlain (1) as well as kRelated (2).
  Scope scope;
  // Set on the seven rows whose parameter got a second code in 1.4, such as 0x05 for a name, which
  // became 0x17. Before 1.4 the flag has no effect, because the older code is then the current
  // one.
  bool olderCode;
};

using T = WspParamType;
// A parameter with two codes has two rows. Setting olderCode on the earlier row is what makes a
// search by name find the newer code from 1.4 on; without it the earlier row would come first and
// win.
constexpr ParamRow kParamRows[] = {
    {"q", "Q", 0x00, T::kQuality, kWspEncoding12, kBoth, false},
    {"charset", "Charset", 0x01, T::kCharset, kWspEncoding12, kBoth, false},
    {"level", "Level", 0x02, T::kVersion, kWspEncoding12, kBoth, false},
    {"type", "", 0x03, T::kInteger, kWspEncoding12, kPlain, false},
    {"name", "Name", 0x05, T::kText, kWspEncoding12, kBoth, true},
    {"filename", "Filename", 0x06, T::kText, kWspEncoding12, kBoth, true},
    {"differences", "Differences", 0x07, T::kFieldName, kWspEncoding12, kBoth, false},
    {"padding", "Padding", 0x08, T::kShortInteger, kWspEncoding12, kBoth, false},
    {"", "Type", 0x09, T::kContentType, kWspEncoding12, kRelated, false},
    {"", "Start", 0x0A, T::kText, kWspEncoding12, kRelated, true},
    {"", "Start-info", 0x0B, T::kText, kWspEncoding12, kRelated, true},
    {"comment", "Comment", 0x0C, T::kText, kWspEncoding13, kBoth, true},
    {"domain", "Domain", 0x0D, T::kText, kWspEncoding13, kBoth, true},
    {"max-age", "Max-age", 0x0E, T::kInteger, kWspEncoding13, kBoth, false},
    {"path", "Path", 0x0F, T::kText, kWspEncoding13, kBoth, true},
    {"secure", "Secure", 0x10, T::kNoValue, kWspEncoding13, kBoth, false},
    {"", "SEC", 0x11, T::kShortInteger, kWspEncoding14, kRelated, false},
    {"", "MAC", 0x12, T::kText, kWspEncoding14, kRelated, false},
    {"creation-date", "Creation-date", 0x13, T::kDate, kWspEncoding14, kBoth, false},
    {"modification-date", "Modification-date", 0x14, T::kDate, kWspEncoding14, kBoth, false},
    {"read-date", "Read-date", 0x15, T::kDate, kWspEncoding14, kBoth, false},
    {"size", "Size", 0x16, T::kInteger, kWspEncoding14, kBoth, false},
    {"name", "Name", 0x17, T::kText, kWspEncoding14, kBoth, false},
    {"filename", "Filename", 0x18, T::kText, kWspEncoding14, kBoth, false},
    {"", "Start", 0x19, T::kText, kWspEncoding14, kRelated, false},
    {"", "Start-info", 0x1A, T::kText, kWspEncoding14, kRelated, false},
    {"comment", "Comment", 0x1B, T::kText, kWspEncoding14, kBoth, false},
    {"domain", "Domain", 0x1C, T::kText, kWspEncoding14, kBoth, false},
    {"path", "Path", 0x1D, T::kText, kWspEncoding14, kBoth, false},
};

// Some codes exceed one octet, such as 2026 for big5 and 1000 for iso-10646-ucs-2, so code that
// handles them must not narrow them to eight bits.
constexpr WspCode kCharsets[] = {
    {"big5", 2026},       {"iso-10646-ucs-2", 1000}, {"iso-8859-1", 4}, {"iso-8859-2", 5},
    {"iso-8859-3", 6},    {"iso-8859-4", 7},         {"iso-8859-5", 8}, {"iso-8859-6", 9},
    {"iso-8859-7", 10},   {"iso-8859-8", 11},        {"iso-8859-9", 12}, {"shift_JIS", 17},
    {"us-ascii", 3},      {"utf-8", 106},
};

// These codes already include the high bit, unlike the content types, which start at 0x00.
// FindWspCode compares whole values, so a code looked up here must keep that bit.
constexpr WspCode kContentEncodings[] = {
    {"Gzip", 0x80}, {"Compress", 0x81}, {"Deflate", 0x82},
};

// The codes equal the type octets in wsp_pdus.h where both list a PDU. This table also names
// methods without a row of their own there, such as Options, Head and Put.
constexpr WspCode kMethods[] = {
    {"Connect", 0x01}, {"ConnectReply", 0x02}, {"Redirect", 0x03}, {"Reply", 0x04},
    {"Disconnect", 0x05}, {"Push", 0x06}, {"ConfirmedPush", 0x07}, {"Suspend", 0x08},
    {"Resume", 0x09}, {"Get", 0x40}, {"Options", 0x41}, {"Head", 0x42}, {"Delete", 0x43},
    {"Trace", 0x44}, {"Post", 0x60}, {"Put", 0x61}, {"Data Fragment PDU", 0x80},
};

// As with the content encodings, the high bit is part of the code: max-age is found as 0x82, not
// as 0x02.
constexpr WspCode kCacheDirectives[] = {
    {"no-cache", 0x80},        {"no-store", 0x81},        {"max-age", 0x82},
    {"max-stale", 0x83},       {"min-fresh", 0x84},       {"only-if-cached", 0x85},
    {"public", 0x86},          {"private", 0x87},         {"no-transform", 0x88},
    {"must-revalidate", 0x89}, {"proxy-revalidate", 0x8A}, {"s-maxage", 0x8B},
};

// Two codes have two names each: 0x2A is iw and he, 0x30 is in and id. A search by code gives the
// one listed first, iw or in, while both names lead to the same code. Codes from 0x81 up do not
// fit in the seven bits of a short integer.
constexpr WspCode kLanguages[] = {
    {"aa", 0x01}, {"ab", 0x02}, {"af", 0x03}, {"am", 0x04}, {"ar", 0x05}, {"as", 0x06},
    {"ay", 0x07}, {"az", 0x08}, {"ba", 0x09}, {"be", 0x0A}, {"bg", 0x0B}, {"bh", 0x0C},
    {"bi", 0x0D}, {"bn", 0x0E}, {"bo", 0x0F}, {"br", 0x10}, {"ca", 0x11}, {"co", 0x12},
    {"cs", 0x13}, {"cy", 0x14}, {"da", 0x15}, {"de", 0x16}, {"dz", 0x17}, {"el", 0x18},
    {"en", 0x19}, {"eo", 0x1A}, {"es", 0x1B}, {"et", 0x1C}, {"eu", 0x1D}, {"fa", 0x1E},
    {"fi", 0x1F}, {"fj", 0x20}, {"fo", 0x82}, {"fr", 0x22}, {"fy", 0x83}, {"ga", 0x24},
    {"gd", 0x25}, {"gl", 0x26}, {"gn", 0x27}, {"gu", 0x28}, {"ha", 0x29}, {"iw", 0x2A},
    {"he", 0x2A}, {"hi", 0x2B}, {"hr", 0x2C}, {"hu", 0x2D}, {"hy", 0x2E}, {"ia", 0x84},
    {"in", 0x30}, {"id", 0x30}, {"ie", 0x86}, {"mi", 0x47}, {"mk", 0x48}, {"ml", 0x49},
    {"mn", 0x4A}, {"mo", 0x4B}, {"mr", 0x4C}, {"ms", 0x4D}, {"mt", 0x4E}, {"my", 0x4F},
    {"na", 0x81}, {"ne", 0x51}, {"nl", 0x52}, {"no", 0x53}, {"oc", 0x54}, {"om", 0x55},
    {"or", 0x56}, {"pa", 0x57}, {"po", 0x58}, {"ps", 0x59}, {"pt", 0x5A}, {"qu", 0x5B},
    {"rm", 0x8C}, {"rn", 0x5D}, {"ro", 0x5E}, {"ru", 0x5F}, {"rw", 0x60}, {"sa", 0x61},
    {"sd", 0x62}, {"sg", 0x63}, {"sh", 0x64}, {"si", 0x65}, {"sk", 0x66}, {"sl", 0x67},
    {"sm", 0x68}, {"sn", 0x69}, {"so", 0x6A}, {"sq", 0x6B}, {"sr", 0x6C}, {"ss", 0x6D},
    {"st", 0x6E}, {"su", 0x6F}, {"sv", 0x70}, {"sw", 0x71}, {"ta", 0x72}, {"te", 0x73},
    {"tg", 0x74}, {"th", 0x75}, {"ti", 0x76}, {"tk", 0x77}, {"ik", 0x87}, {"is", 0x33},
    {"it", 0x34}, {"iu", 0x89}, {"ja", 0x36}, {"jw", 0x37}, {"ka", 0x38}, {"kk", 0x39},
    {"kl", 0x8A}, {"km", 0x3B}, {"kn", 0x3C}, {"ko", 0x3D}, {"ks", 0x3E}, {"ku", 0x3F},
    {"ky", 0x40}, {"la", 0x8B}, {"ln", 0x42}, {"lo", 0x43}, {"lt", 0x44}, {"lv", 0x45},
    {"mg", 0x46}, {"tl", 0x78}, {"tn", 0x79}, {"to", 0x7A}, {"tr", 0x7B}, {"ts", 0x7C},
    {"tt", 0x7D}, {"tw", 0x7E}, {"ug", 0x7F}, {"uk", 0x50}, {"ur", 0x21}, {"uz", 0x23},
    {"vi", 0x2F}, {"vo", 0x85}, {"wo", 0x31}, {"xh", 0x32}, {"ji", 0x88}, {"yo", 0x35},
    {"za", 0x3A}, {"zh", 0x41}, {"zu", 0x5C},
};
// Catches a row lost or added by accident in this long list. It checks the count, not the
// contents, so it must be changed together with the table.
static_assert(std::size(kLanguages) == 141);

// Owns the rows of one version, with tables referring to the vectors beside it. Moving a store
// keeps the vectors' memory in place, but a copy's tables would still refer to the rows of the
// original.
struct VersionStore {
  std::vector<WspField> fields;
  std::vector<WspParam> params;
  std::vector<WspParam> relatedParams;
  WspVersionTables tables;
};

// Appends the rows of one parameter table in the order of kParamRows. Versions before 1.4 need one
// call; later ones need a call for the current codes and then one for the older codes.
void AddParams(std::vector<WspParam>* out, int version, Scope scope, bool olderCodes) {
  for (const ParamRow& row : kParamRows) {
    // The parameter SEC, for example, came with 1.4 and is related only, so it is skipped for 1.3
    // and for the plain table of every version.
    if (row.since > version || !(row.scope & scope)) continue;
    // From 1.4 on the older codes stand behind the newer ones.
    if (version >= kWspEncoding14 && row.olderCode != olderCodes) continue;
    // Both tables share the code and type of a row but not its spelling: charset in the plain
    // table is Charset in the related one.
    out->push_back({scope == kRelated ? row.relatedName : row.name, row.code, row.type});
  }
}

VersionStore MakeVersion(int version) {
  VersionStore store;
  // Gives 0 to 3 and relies on the four version constants being consecutive. WspTablesFor uses the
  // same calculation to choose a store.
  int column = version - kWspEncoding12;
  // First pass: the code each field has in this version. Names searched later hit these rows
  // first, so the encoder gets the current code.
  for (const FieldRow& row : kFieldRows) {
    if (row.code[column] != kNo) store.fields.push_back({row.name, row.code[column], row.encoder, row.decoder});
  }
  // Second pass, after the fields' own codes. For 1.4, Cache-Control is already in as 0x47 and now
  // gets 0x08 and 0x3D, so a decoder still recognises those two.
  for (const FieldRow& row : kFieldRows) {
    // A field without a code in this version brings no older codes either. The second Expect row
    // adds 0x38 only in 1.5; in 1.3 and 1.4 that code comes from the first row.
    if (row.code[column] == kNo) continue;
    for (const uint8_t older : row.older) {
      // May repeat the field's own code, as with 0x08 for Cache-Control in 1.2. The copy stands
      // behind the first and leads to the same field, so results do not change.
      if (older != kNo) store.fields.push_back({row.name, older, row.encoder, row.decoder});
    }
  }
  for (Scope scope : {kPlain, kRelated}) {
    std::vector<WspParam>* out = scope == kPlain ? &store.params : &store.relatedParams;
    // Before 1.4 this one call takes both kinds of rows, since AddParams looks at olderCode only
    // from 1.4 on.
    AddParams(out, version, scope, false);
    if (version >= kWspEncoding14) AddParams(out, version, scope, true);
  }
  // Set last, because a push_back after this could move a vector's memory and leave the tables
  // referring to the old place.
  store.tables = {store.fields,
                  std::span<const WspCode>(kContentTypes, kContentTypeCount[column]),
                  store.params, store.relatedParams};
  return store;
}

}  // namespace

const WspVersionTables* WspTablesFor(int version) {
  // Must come before the index at the end, which would otherwise reach outside the four stores.
  // Callers get null for an unknown version and have to check for it.
  if (!IsWspEncodingVersion(version)) return nullptr;
  // Filled once, on first use; read-only afterwards.
  static const VersionStore stores[4] = {MakeVersion(kWspEncoding12), MakeVersion(kWspEncoding13),
                                         MakeVersion(kWspEncoding14), MakeVersion(kWspEncoding15)};
  // The stores stand in version order, so the difference picks the right one: 1.4 gives 2. The
  // pointer stays valid until the program ends, and later calls with the same version return the
  // same one.
  return &stores[version - kWspEncoding12].tables;
}

// This and the next five functions return views of constant arrays, so nothing is built or owned
// and the result can be kept.
std::span<const WspCode> WspRegisteredContentTypes() { return kRegisteredContentTypes; }
std::span<const WspCode> WspCharsets() { return kCharsets; }
std::span<const WspCode> WspLanguages() { return kLanguages; }
std::span<const WspCode> WspContentEncodings() { return kContentEncodings; }
std::span<const WspCode> WspMethods() { return kMethods; }
std::span<const WspCode> WspCacheDirectives() { return kCacheDirectives; }

// Ignores ASCII case, so gzip finds the row written Gzip. The row returned lies in the caller's
// table and is valid as long as that is.
const WspCode* FindWspName(std::span<const WspCode> table, std::string_view name) {
  for (const WspCode& entry : table) {
    if (EqualsNoCaseAscii(entry.name, name)) return &entry;
  }
  return nullptr;
}

// For callers to whom case matters: here gzip does not match Gzip.
const WspCode* FindWspNameExact(std::span<const WspCode> table, std::string_view name) {
  for (const WspCode& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The extent of the span matters as well as its rows. Content type 0x3B is found in the 1.4 table
// but gives null in the 1.3 one, which ends at 0x36.
const WspCode* FindWspCode(std::span<const WspCode> table, uint32_t code) {
  for (const WspCode& entry : table) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// Own codes stand before older ones, so Cache-Control in 1.5 gives 0x47 even though two more rows
// carry that name.
const WspField* FindWspField(std::span<const WspField> table, std::string_view name) {
  for (const WspField& entry : table) {
    if (EqualsNoCaseAscii(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Finds older codes too: 0x3D in the 1.5 table is still Cache-Control. The code is compared as 32
// bits, so 0x108 does not pass for 0x08.
const WspField* FindWspFieldCode(std::span<const WspField> table, uint32_t code) {
  for (const WspField& entry : table) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

const WspParam* FindWspParam(std::span<const WspParam> table, std::string_view name) {
  for (const WspParam& entry : table) {
    // A row without a name is passed over, so an empty search text cannot match it.
    if (!entry.name.empty() && EqualsNoCaseAscii(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Both codes of a parameter lead to it from 1.4 on: 0x17 and 0x05 each give the text parameter
// name. In the 1.3 table 0x17 gives null.
const WspParam* FindWspParamCode(std::span<const WspParam> table, uint32_t code) {
  for (const WspParam& entry : table) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}
