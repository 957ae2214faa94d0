#include "stack/wbxml/wbxml_tables.h"

#include <array>

namespace {

using Tags = std::array<std::string_view, 64>;
using Attrs = std::array<WbxmlAttrEntry, 128>;

struct TagRow {
  uint8_t token;
  std::string_view name;
};
struct AttrRow {
  uint8_t token;
  std::string_view text;
  std::string_view marker = {};
};

template <size_t N>
constexpr Tags MakeTags(const TagRow (&rows)[N]) {
  Tags tags{};
  for (const TagRow& row : rows) tags[row.token & 0x3F] = row.name;
  return tags;
}

template <size_t N>
constexpr Attrs MakeAttrs(const AttrRow (&rows)[N], uint8_t base) {
  Attrs attrs{};
  for (const AttrRow& row : rows) attrs[row.token - base] = {row.text, row.marker};
  return attrs;
}

constexpr TagRow kWmlTagRows[] = {
    {0x1B, "pre"},      {0x1C, "a"},        {0x1D, "td"},        {0x1E, "tr"},      {0x1F, "table"},
    {0x20, "p"},        {0x21, "postfield"}, {0x22, "anchor"},  {0x23, "access"},
    {0x24, "b"},        {0x25, "big"},       {0x26, "br"},      {0x27, "card"},
    {0x28, "do"},       {0x29, "em"},        {0x2A, "fieldset"}, {0x2B, "go"},
    {0x2C, "head"},     {0x2D, "i"},         {0x2E, "img"},     {0x2F, "input"},
    {0x30, "meta"},     {0x31, "noop"},      {0x32, "prev"},    {0x33, "onevent"},
    {0x34, "optgroup"}, {0x35, "option"},    {0x36, "refresh"}, {0x37, "select"},
    {0x38, "small"},    {0x39, "strong"},    {0x3B, "template"}, {0x3C, "timer"},
    {0x3D, "u"},        {0x3E, "setvar"},    {0x3F, "wml"},
};

constexpr AttrRow kWmlAttrStartRows[] = {
    {0x05, "accept-charset=\""},
    {0x06, "align=\"bottom"},
    {0x07, "align=\"center"},
    {0x08, "align=\"left"},
    {0x09, "align=\"middle"},
    {0x0A, "align=\"right"},
    {0x0B, "align=\"top"},
    {0x0C, "alt=\""},
    {0x0D, "content=\""},
    {0x0F, "domain=\""},
    {0x10, "emptyok=\"false"},
    {0x11, "emptyok=\"true"},
    {0x12, "format=\""},
    {0x13, "height=\""},
    {0x14, "hspace=\""},
    {0x15, "ivalue=\""},
    {0x16, "iname=\""},
    {0x18, "label=\""},
    {0x19, "localsrc=\""},
    {0x1A, "maxlength=\""},
    {0x1B, "method=\"get"},
    {0x1C, "method=\"post"},
    {0x1D, "mode=\"nowrap"},
    {0x1E, "mode=\"wrap"},
    {0x1F, "multiple=\"false"},
    {0x20, "multiple=\"true"},
    {0x21, "name=\""},
    {0x22, "newcontext=\"false"},
    {0x23, "newcontext=\"true"},
    {0x24, "onpick=\""},
    {0x25, "onenterbackward=\""},
    {0x26, "onenterforward=\""},
    {0x27, "ontimer=\""},
    {0x28, "optional=\"false"},
    {0x29, "optional=\"true"},
    {0x2A, "path=\""},
    {0x2E, "scheme=\""},
    {0x2F, "sendreferer=\"false"},
    {0x30, "sendreferer=\"true"},
    {0x31, "size=\""},
    {0x32, "src=\""},
    {0x33, "ordered=\"true"},
    {0x34, "ordered=\"false"},
    {0x35, "tabindex=\""},
    {0x36, "title=\""},
    {0x37, "type=\""},
    {0x38, "type=\"accept"},
    {0x39, "type=\"delete"},
    {0x3A, "type=\"help"},
    {0x3B, "type=\"password"},
    {0x3C, "type=\"onpick"},
    {0x3D, "type=\"onenterbackward"},
    {0x3E, "type=\"onenterforward"},
    {0x3F, "type=\"ontimer"},
    {0x45, "type=\"options"},
    {0x46, "type=\"prev"},
    {0x47, "type=\"reset"},
    {0x48, "type=\"text"},
    {0x49, "type=\"vnd."},
    {0x4A, "href=\""},
    {0x4B, "href=\"http://"},
    {0x4C, "href=\"https://"},
    {0x4D, "value=\""},
    {0x4E, "vspace=\""},
    {0x4F, "width=\""},
    {0x50, "xml:lang=\""},
    {0x52, "align=\""},
    {0x53, "columns=\""},
    {0x54, "class=\""},
    {0x55, "id=\""},
    {0x56, "forua=\"false"},
    {0x57, "forua=\"true"},
    {0x58, "src=\"http://"},
    {0x59, "src=\"https://"},
    {0x5A, "http-equiv=\""},
    {0x5B, "http-equiv=\"Content-Type"},
    {0x5C, "content=\"application/vnd.wap.wmlc;charset="},
    {0x5D, "http-equiv=\"Expires"},
    {0x5E, "accesskey=\""},
    {0x5F, "enctype=\""},
    {0x60, "enctype=\"application/x-www-form-urlencoded"},
    {0x61, "enctype=\"multipart/form-data"},
};

constexpr AttrRow kWmlAttrValueRows[] = {
    {0x85, ".com/"},    {0x86, ".edu/"},   {0x87, ".net/"},        {0x88, ".org/"},
    {0x89, "accept"},   {0x8A, "bottom"},  {0x8B, "clear"},        {0x8C, "delete"},
    {0x8D, "help"},     {0x8E, "http://"}, {0x8F, "http://www."},  {0x90, "https://"},
    {0x91, "https://www."}, {0x93, "middle"}, {0x94, "nowrap"},    {0x95, "onpick"},
    {0x96, "onenterbackward"}, {0x97, "onenterforward"}, {0x98, "ontimer"},
    {0x99, "options"},  {0x9A, "password"}, {0x9B, "reset"},       {0x9D, "text"},
    {0x9E, "top"},      {0x9F, "unknown"}, {0xA0, "wrap"},
    // WML defines this token as "www."; a capital W would change the URLs it ends up in.
    {0xA1, "www."},
};

constexpr TagRow kSiTagRows[] = {
    {0x05, "si"}, {0x06, "indication"}, {0x07, "info"}, {0x08, "item"},
};

constexpr AttrRow kSiAttrStartRows[] = {
    {0x05, "action=\"signal-none"},
    {0x06, "action=\"signal-low"},
    {0x07, "action=\"signal-medium"},
    {0x08, "action=\"signal-high"},
    {0x09, "action=\"delete"},
    {0x0A, "created=\"", "%Datetime"},
    {0x0B, "href=\""},
    {0x0C, "href=\"http://"},
    {0x0D, "href=\"http://www."},
    {0x0E, "href=\"https://"},
    {0x0F, "href=\"https://www."},
    {0x10, "si-expires=\"", "%Datetime"},
    {0x11, "si-id=\""},
    {0x12, "class=\""},
};

constexpr TagRow kSlTagRows[] = {
    {0x05, "sl"},
};

constexpr AttrRow kSlAttrStartRows[] = {
    {0x05, "action=\"execute-low"},
    {0x06, "action=\"execute-high"},
    {0x07, "action=\"cache"},
    {0x08, "href=\""},
    {0x09, "href=\"http://"},
    {0x0A, "href=\"http://www."},
    {0x0B, "href=\"https://"},
    {0x0C, "href=\"https://www."},
};

// SI and SL share one attribute value table.
constexpr AttrRow kPushAttrValueRows[] = {
    {0x85, ".com/"}, {0x86, ".edu/"}, {0x87, ".net/"}, {0x88, ".org/"},
};

constexpr Tags kWmlTags = MakeTags(kWmlTagRows);
constexpr Attrs kWmlAttrStarts = MakeAttrs(kWmlAttrStartRows, 0x00);
constexpr Attrs kWmlAttrValues = MakeAttrs(kWmlAttrValueRows, 0x80);
constexpr Tags kSiTags = MakeTags(kSiTagRows);
constexpr Attrs kSiAttrStarts = MakeAttrs(kSiAttrStartRows, 0x00);
constexpr Tags kSlTags = MakeTags(kSlTagRows);
constexpr Attrs kSlAttrStarts = MakeAttrs(kSlAttrStartRows, 0x00);
constexpr Attrs kPushAttrValues = MakeAttrs(kPushAttrValueRows, 0x80);

constexpr WbxmlTokenTables kWml = {kWmlTags.data(), kWmlAttrStarts.data(), kWmlAttrValues.data()};
constexpr WbxmlTokenTables kSi = {kSiTags.data(), kSiAttrStarts.data(), kPushAttrValues.data()};
constexpr WbxmlTokenTables kSl = {kSlTags.data(), kSlAttrStarts.data(), kPushAttrValues.data()};

// The WBXML public identifier registry. Code 0x03 (WTA 1.0) is not supported.
constexpr WbxmlPublicId kPublicIds[] = {
    {0x02, "-//WAPFORUM//DTD WML 1.0//EN", &kWml, true},
    {0x04, "-//WAPFORUM//DTD WML 1.1//EN", &kWml, true},
    {0x05, "-//WAPFORUM//DTD SI 1.0//EN", &kSi},
    {0x06, "-//WAPFORUM//DTD SL 1.0//EN", &kSl},
    {0x07, "-//WAPFORUM//DTD CO 1.0//EN", nullptr},
    {0x08, "-//WAPFORUM//DTD CHANNEL 1.1//EN", nullptr},
    {0x09, "-//WAPFORUM//DTD WML 1.2//EN", &kWml, true},
    {0x0A, "-//WAPFORUM//DTD WML 1.3//EN", &kWml, true},
    {0x0B, "-//WAPFORUM//DTD PROV 1.0//EN", nullptr},
    {0x0C, "-//WAPFORUM//DTD WTA-WML 1.2//EN", nullptr, true},
    {0x0D, "-//WAPFORUM//DTD EMN 1.0//EN", nullptr},
    {0x0E, "-//OMA//DTD DRMREL 1.0//EN", nullptr},
    {0x0F, "-//WIRELESSVILLAGE//DTD CSP 1.0//EN", nullptr},
    {0x10, "-//WIRELESSVILLAGE//DTD CSP 1.1//EN", nullptr},
    {0x11, "-//OMA//DTD WV-CSP 1.2//EN", nullptr},
    {0x12, "-//OMA//DTD IMPS-CSP 1.3//EN", nullptr},
    {0x1100, "-//PHONE.COM//DTD ALERT 1.0//EN", nullptr},
    {0x1101, "-//PHONE.COM//DTD CACHE-OPERATION 1.0//EN", nullptr},
    {0x1102, "-//PHONE.COM//DTD SIGNAL 1.0//EN", nullptr},
    {0x1103, "-//PHONE.COM//DTD LIST 1.0//EN", nullptr},
    {0x1104, "-//PHONE.COM//DTD LISTCMD 1.0//EN", nullptr},
    {0x1105, "-//PHONE.COM//DTD CHANNEL 1.0//EN", nullptr},
    {0x1106, "-//PHONE.COM//DTD MMC 1.0//EN", nullptr},
    {0x1107, "-//PHONE.COM//DTD BEARER-CHOICE 1.0//EN", nullptr},
    {0x1108, "-//PHONE.COM//DTD WML 1.1//EN", &kWml, true},
    {0x1109, "-//PHONE.COM//DTD CHANNEL 1.1//EN", nullptr},
    {0x110A, "-//PHONE.COM//DTD LIST 1.1//EN", nullptr},
    {0x110B, "-//PHONE.COM//DTD LISTCMD 1.1//EN", nullptr},
    {0x110C, "-//PHONE.COM//DTD MMC 1.1//EN", nullptr},
    {0x110D, "-//PHONE.COM//DTD WML 1.3//EN", &kWml, true},
    {0x110E, "-//PHONE.COM//DTD MMC 2.0//EN", nullptr},
    {0x1200, "-//3GPP2.COM//DTD IOTA 1.0//EN", nullptr},
    {0x1201, "-//SYNCML//DTD SyncML 1.2//EN", nullptr},
    {0x1202, "-//SYNCML//DTD MetaInf 1.2//EN", nullptr},
    {0x1203, "-//SYNCML//DTD DevInf 1.2//EN", nullptr},
    {0x1204, "-//NOKIA//DTD LANDMARKS 1.0//EN", nullptr},
};

}  // namespace

const WbxmlPublicId* FindWbxmlPublicId(uint32_t code) {
  for (const WbxmlPublicId& id : kPublicIds) {
    if (id.code == code) return &id;
  }
  return nullptr;
}

const WbxmlPublicId* FindWbxmlPublicIdByText(std::string_view text) {
  for (const WbxmlPublicId& id : kPublicIds) {
    if (id.text == text) return &id;
  }
  return nullptr;
}
