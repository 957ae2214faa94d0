/*
 * Holds constant tables of markup elements and attributes and answers questions on them: the id of
 * a name, the name of an id, and whether an element may contain a given child or attribute. An id
 * doubles as an index into its table, so the enums, the rows and the sorted names have to agree,
 * and static_asserts stop the build on most slips. A name lookup picks a slot by first letter and
 * scans that slot's range; the permission queries then read bit sets in the element's row. WML 1.x
 * names can be turned into their prefixed forms before the lookup. FindNoCase is a separate text
 * search.
 */
#include "base/tables/element_tables.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace {

// A set of ids below 128; the content model only asks for membership.
struct IdSet {
  // Ids 0 to 63 are bits of word[0], ids 64 to 127 bits of word[1].
  std::uint64_t word[2] = {0, 0};

  constexpr IdSet() = default;
  constexpr IdSet(std::initializer_list<int> ids) {
    // Id 70 sets bit 6 of word[1]: 70 >> 6 is 1 and 70 & 63 is 6. The sets below are constexpr, so
    // an id outside 0 to 127 would index past the array and fail to compile. A repeated id sets
    // the same bit again.
    for (int id : ids) word[id >> 6] |= std::uint64_t{1} << (id & 63);
  }
  // The union of both sets; an id that is in both counts once.
  constexpr IdSet operator+(const IdSet& other) const {
    IdSet s;
    s.word[0] = word[0] | other.word[0];
    s.word[1] = word[1] | other.word[1];
    return s;
  }
  // Removes the ids of `other`, whether or not they were present. Plus and minus have equal
  // precedence and run left to right, so `kInline - X + Y` removes X first, and an id named in
  // both X and Y ends up in the set.
  constexpr IdSet operator-(const IdSet& other) const {
    IdSet s;
    s.word[0] = word[0] & ~other.word[0];
    s.word[1] = word[1] & ~other.word[1];
    return s;
  }
  constexpr bool Has(int id) const {
    // The range tests come first, so a negative id or one above 127 answers false before it can
    // index the array.
    return id >= 0 && id < 128 && (word[id >> 6] >> (id & 63)) & 1;
  }
};

// One row of the content model. `children` covers direct children only; nothing here describes
// deeper nesting or how often a child may occur.
struct ElementInfo {
  // Must equal the row's index, since the queries index the table by id.
  int id;
  std::string_view name;
  bool empty;
  IdSet children;
  IdSet attributes;
};

// Rows that must refuse one of these spell out their own list instead, as br does to leave out
// xml:lang.
constexpr IdSet kCore{AttrXmlns, AttrId, AttrClass, AttrTitle, AttrXmlLang, AttrStyle};
// Text is an ordinary member, so an element accepts character data only if its set contains
// ElemText.
constexpr IdSet kInline{ElemText, ElemBr, ElemSpan, ElemEm, ElemStrong, ElemDfn, ElemCode,
                        ElemSamp, ElemKbd, ElemVar, ElemCite, ElemAbbr, ElemAcronym, ElemQ,
                        ElemI, ElemB, ElemBig, ElemSmall, ElemU, ElemA, ElemWmlAnchor,
                        ElemWmlDo, ElemImg, ElemObject, ElemWmlGetvar, ElemInput, ElemSelect,
                        ElemTextarea, ElemLabel, ElemMap};
// ElemText and ElemWmlDo are in kInline as well. Taking one of them out of kFlow therefore takes
// it out for good, while taking it out of kBlock alone, as map does, leaves kInline as it is.
constexpr IdSet kBlock{ElemH1, ElemH2, ElemH3, ElemH4, ElemH5, ElemH6, ElemUl, ElemOl,
                       ElemDl, ElemP, ElemDiv, ElemPre, ElemBlockquote, ElemAddress, ElemHr,
                       ElemTable, ElemForm, ElemFieldset, ElemWmlDo, ElemScript, ElemText};
constexpr IdSet kFlow = kInline + kBlock;
constexpr IdSet kNone{};
// The attributes every WML-only element carries.
constexpr IdSet kWmlCommon{AttrId, AttrClass, AttrTitle, AttrSize};
// Shared by td and th. Both AttrAlign and AttrWmlAlign are listed, so a cell accepts the plain and
// the prefixed id.
constexpr IdSet kCellAttributes =
    kCore + IdSet{AttrAbbr, AttrAxis, AttrHeaders, AttrScope, AttrRowspan, AttrColspan, AttrAlign,
                  AttrWmlAlign, AttrValign, AttrWidth, AttrHeight, AttrBgcolor};
// Shared by html and wml. It is not built on kCore, so the root elements refuse id, class, title
// and style.
constexpr IdSet kRootAttributes{AttrXmlns, AttrVersion, AttrXmlLang, AttrXmlnsWml,
                                AttrWmlOnenterforward, AttrWmlOnenterbackward, AttrWmlOntimer,
                                AttrWmlUseXmlFragments};
// Shared by body and wml:card, which also have the same children.
constexpr IdSet kCardAttributes =
    kCore + IdSet{AttrWmlNewcontext, AttrWmlOnenterforward, AttrWmlOnenterbackward, AttrWmlOntimer};
// What wml:do and wml:onevent may hold. wml:anchor does not use this set: it lists its tasks
// itself, without wml:noop.
constexpr IdSet kTasks{ElemWmlGo, ElemWmlPrev, ElemWmlNoop, ElemWmlRefresh};

// Names for the `empty` column, so that a row does not show a bare true or false. A kEmpty row
// also has kNone as its children.
constexpr bool kEmpty = true;
constexpr bool kContent = false;

// A new element needs its enum value and its row at the same sorted place, with an id below 128 to
// fit an IdSet. A missing row would leave a blank one at the end, whose id 0 fails the order
// check. As an example of the sets, `a` takes kInline without links and wml:do, plus div: a nested
// `a` is refused and a div accepted.
constexpr std::array<ElementInfo, kElementCount> kElements{{
    {ElemText, "", kEmpty, kNone, kNone},
    {ElemA, "a", kContent, kInline - IdSet{ElemA, ElemWmlAnchor, ElemWmlDo} + IdSet{ElemDiv},
     kCore + IdSet{AttrHref, AttrCharset, AttrType, AttrWmlType, AttrHreflang, AttrRel, AttrRev,
                   AttrAccesskey, AttrTabindex, AttrTarget, AttrShape, AttrCoords}},
    {ElemAbbr, "abbr", kContent, kInline, kCore},
    {ElemAcronym, "acronym", kContent, kInline, kCore},
    {ElemAddress, "address", kContent, kInline, kCore},
    {ElemArea, "area", kEmpty, kNone,
     kCore + IdSet{AttrShape, AttrCoords, AttrHref, AttrNohref, AttrAlt, AttrTabindex, AttrAccesskey}},
    {ElemB, "b", kContent, kInline, kCore},
    {ElemBase, "base", kEmpty, kNone, IdSet{AttrXmlns, AttrHref}},
    {ElemBig, "big", kContent, kInline, kCore},
    {ElemBlockquote, "blockquote", kContent, kBlock, kCore + IdSet{AttrCite}},
    {ElemBody, "body", kContent, kFlow + IdSet{ElemWmlOnevent, ElemWmlTimer, ElemStyle},
     kCardAttributes},
    {ElemBr, "br", kEmpty, kNone, IdSet{AttrXmlns, AttrId, AttrClass, AttrTitle, AttrStyle}},
    {ElemCaption, "caption", kContent, kInline, kCore},
    {ElemCite, "cite", kContent, kInline, kCore},
    {ElemCode, "code", kContent, kInline, kCore},
    {ElemDd, "dd", kContent, kFlow, kCore},
    {ElemDfn, "dfn", kContent, kInline, kCore},
    {ElemDiv, "div", kContent, kFlow, kCore},
    {ElemDl, "dl", kContent, IdSet{ElemDt, ElemDd}, kCore},
    {ElemDt, "dt", kContent, kInline, kCore},
    {ElemEm, "em", kContent, kInline, kCore},
    {ElemFieldset, "fieldset", kContent, kFlow, kCore},
    {ElemForm, "form", kContent, kFlow - IdSet{ElemForm},
     kCore + IdSet{AttrAction, AttrMethod, AttrName, AttrEnctype}},
    {ElemFrame, "frame", kContent, IdSet{ElemText},
     IdSet{AttrXmlns, AttrId, AttrClass, AttrTitle, AttrXmlLang, AttrLongdesc, AttrName, AttrSrc}},
    {ElemFrameset, "frameset", kContent, IdSet{ElemFrame, ElemFrameset},
     kCore + IdSet{AttrCols, AttrRows}},
    {ElemH1, "h1", kContent, kInline, kCore},
    {ElemH2, "h2", kContent, kInline, kCore},
    {ElemH3, "h3", kContent, kInline, kCore},
    {ElemH4, "h4", kContent, kInline, kCore},
    {ElemH5, "h5", kContent, kInline, kCore},
    {ElemH6, "h6", kContent, kInline, kCore},
    {ElemHead, "head", kContent,
     IdSet{ElemMeta, ElemLink, ElemObject, ElemStyle, ElemTitle, ElemHead, ElemBase, ElemWmlAccess,
           ElemScript},
     IdSet{AttrXmlns, AttrXmlLang, AttrProfile}},
    {ElemHr, "hr", kEmpty, kNone, kCore},
    {ElemHtml, "html", kContent, IdSet{ElemHead, ElemBody, ElemFrameset, ElemWmlOnevent, ElemWmlCard},
     kRootAttributes},
    {ElemI, "i", kContent, kInline, kCore},
    {ElemImg, "img", kEmpty, kNone,
     kCore + IdSet{AttrSrc, AttrAlt, AttrLongdesc, AttrHeight, AttrWidth, AttrWmlLocalsrc,
                   AttrWmlType, AttrVspace, AttrHspace, AttrAlign, AttrWmlAlign, AttrBorder,
                   AttrUsemap}},
    {ElemInput, "input", kEmpty, kNone,
     kCore + IdSet{AttrType, AttrWmlType, AttrName, AttrValue, AttrWmlValue, AttrChecked, AttrSize,
                   AttrMaxlength, AttrSrc, AttrTabindex, AttrAccesskey, AttrWmlFormat,
                   AttrWmlEmptyok, AttrWmlName}},
    {ElemKbd, "kbd", kContent, kInline, kCore},
    {ElemLabel, "label", kContent,
     kInline - IdSet{ElemA, ElemLabel, ElemMap, ElemWmlAnchor, ElemWmlDo},
     kCore + IdSet{AttrFor, AttrAccesskey}},
    {ElemLi, "li", kContent, kFlow, kCore + IdSet{AttrValue, AttrWmlValue}},
    {ElemLink, "link", kEmpty, kNone,
     kCore + IdSet{AttrCharset, AttrHref, AttrHreflang, AttrType, AttrWmlType, AttrRel, AttrRev,
                   AttrMedia}},
    {ElemMap, "map", kContent, kBlock - IdSet{ElemText, ElemScript, ElemWmlDo} + IdSet{ElemArea},
     kCore + IdSet{AttrName}},
    {ElemMeta, "meta", kEmpty, kNone,
     IdSet{AttrXmlns, AttrXmlLang, AttrHttpEquiv, AttrName, AttrWmlName, AttrContent, AttrScheme,
           AttrWmlForua}},
    {ElemObject, "object", kContent, kFlow - IdSet{ElemScript} + IdSet{ElemParam},
     kCore + IdSet{AttrDeclare, AttrClassid, AttrCodebase, AttrData, AttrType, AttrWmlType,
                   AttrCodetype, AttrArchive, AttrStandby, AttrHeight, AttrWidth, AttrName,
                   AttrWmlName, AttrTabindex}},
    {ElemOl, "ol", kContent, IdSet{ElemLi}, kCore + IdSet{AttrStart}},
    {ElemOptgroup, "optgroup", kContent, IdSet{ElemOption}, kCore + IdSet{AttrLabel}},
    {ElemOption, "option", kContent, IdSet{ElemText, ElemWmlOnevent, ElemWmlGetvar},
     kCore + IdSet{AttrSelected, AttrValue, AttrWmlValue, AttrWmlOnpick}},
    {ElemP, "p", kContent, kInline + IdSet{ElemTable, ElemFieldset, ElemScript, ElemDiv},
     kCore + IdSet{AttrWmlMode, AttrAlign, AttrWmlAlign}},
    {ElemParam, "param", kEmpty, kNone,
     IdSet{AttrXmlns, AttrId, AttrName, AttrWmlName, AttrValue, AttrWmlValue, AttrValuetype,
           AttrType, AttrWmlType}},
    {ElemPre, "pre", kContent,
     IdSet{ElemText, ElemBr, ElemSpan, ElemI, ElemB, ElemEm, ElemStrong, ElemDfn, ElemCode,
           ElemSamp, ElemKbd, ElemVar, ElemCite, ElemAbbr, ElemAcronym, ElemQ, ElemA,
           ElemWmlAnchor, ElemWmlDo, ElemWmlGetvar, ElemInput, ElemSelect, ElemMap},
     kCore + IdSet{AttrXmlSpace}},
    {ElemQ, "q", kContent, kInline, kCore + IdSet{AttrCite}},
    {ElemSamp, "samp", kContent, kInline, kCore},
    {ElemScript, "script", kContent, IdSet{ElemText}, IdSet{AttrLanguage, AttrType, AttrSrc}},
    {ElemSelect, "select", kContent, IdSet{ElemOptgroup, ElemOption},
     kCore + IdSet{AttrName, AttrSize, AttrMultiple, AttrTabindex, AttrWmlIname, AttrWmlValue,
                   AttrWmlIvalue, AttrWmlName}},
    {ElemSmall, "small", kContent, kInline, kCore},
    {ElemSpan, "span", kContent, kInline, kCore},
    {ElemStrong, "strong", kContent, kInline, kCore},
    {ElemStyle, "style", kContent, IdSet{ElemText},
     IdSet{AttrXmlns, AttrTitle, AttrXmlLang, AttrType, AttrWmlType, AttrMedia, AttrXmlSpace}},
    {ElemTable, "table", kContent, IdSet{ElemCaption, ElemTr},
     kCore + IdSet{AttrSummary, AttrWidth, AttrBorder, AttrCellspacing, AttrCellpadding,
                   AttrWmlColumns, AttrWmlAlign}},
    {ElemTd, "td", kContent, kFlow - IdSet{ElemFieldset}, kCellAttributes},
    {ElemTextarea, "textarea", kContent, IdSet{ElemText, ElemWmlGetvar},
     kCore + IdSet{AttrName, AttrRows, AttrCols, AttrTabindex, AttrAccesskey, AttrWmlFormat,
                   AttrWmlEmptyok, AttrWmlName}},
    {ElemTh, "th", kContent, kFlow - IdSet{ElemFieldset}, kCellAttributes},
    {ElemTitle, "title", kContent, IdSet{ElemText}, IdSet{AttrXmlns, AttrXmlLang}},
    {ElemTr, "tr", kContent, IdSet{ElemTh, ElemTd},
     kCore + IdSet{AttrAlign, AttrWmlAlign, AttrBgcolor, AttrHeight, AttrValign}},
    {ElemU, "u", kContent, kInline, kCore},
    {ElemUl, "ul", kContent, IdSet{ElemLi}, kCore},
    {ElemVar, "var", kContent, kInline, kCore},
    {ElemWml, "wml", kContent,
     IdSet{ElemHead, ElemBody, ElemWmlOnevent, ElemWmlDo, ElemWmlCard, ElemWmlTemplate},
     kRootAttributes},
    {ElemWmlAccess, "wml:access", kEmpty, kNone, kWmlCommon + IdSet{AttrDomain, AttrPath}},
    {ElemWmlAnchor, "wml:anchor", kContent,
     IdSet{ElemText, ElemBr, ElemSpan, ElemEm, ElemStrong, ElemDfn, ElemCode, ElemSamp, ElemKbd,
           ElemVar, ElemCite, ElemAbbr, ElemAcronym, ElemQ, ElemI, ElemB, ElemBig, ElemSmall,
           ElemU, ElemImg, ElemObject, ElemWmlGetvar, ElemInput, ElemSelect, ElemTextarea,
           ElemLabel, ElemWmlGo, ElemWmlPrev, ElemWmlRefresh},
     kWmlCommon + IdSet{AttrXmlLang, AttrAccesskey}},
    {ElemWmlCard, "wml:card", kContent, kFlow + IdSet{ElemWmlOnevent, ElemWmlTimer, ElemStyle},
     kCardAttributes},
    {ElemWmlDo, "wml:do", kContent, kTasks,
     kWmlCommon + IdSet{AttrXmlLang, AttrType, AttrWmlType, AttrLabel, AttrWmlName}},
    {ElemWmlGetvar, "wml:getvar", kEmpty, kNone,
     kWmlCommon + IdSet{AttrName, AttrWmlName, AttrConversion}},
    {ElemWmlGo, "wml:go", kContent, IdSet{ElemWmlPostfield, ElemWmlSetvar},
     kWmlCommon + IdSet{AttrHref, AttrSendreferer, AttrType, AttrWmlType, AttrMethod, AttrEnctype,
                        AttrAcceptcharset, AttrCachecontrol}},
    {ElemWmlNoop, "wml:noop", kEmpty, kNone, kWmlCommon},
    {ElemWmlOnevent, "wml:onevent", kContent, kTasks, kWmlCommon + IdSet{AttrType, AttrWmlType}},
    {ElemWmlPostfield, "wml:postfield", kEmpty, kNone, kWmlCommon + IdSet{AttrWmlName, AttrWmlValue}},
    {ElemWmlPrev, "wml:prev", kContent, IdSet{ElemWmlSetvar}, kWmlCommon},
    {ElemWmlRefresh, "wml:refresh", kContent, IdSet{ElemWmlSetvar}, kWmlCommon},
    {ElemWmlSetvar, "wml:setvar", kEmpty, kNone, kWmlCommon + IdSet{AttrWmlName, AttrWmlValue}},
    {ElemWmlTemplate, "wml:template", kContent, IdSet{ElemWmlOnevent},
     IdSet{AttrWmlOnenterforward, AttrWmlOnenterbackward, AttrWmlOntimer}},
    {ElemWmlTimer, "wml:timer", kEmpty, kNone, kWmlCommon + IdSet{AttrWmlName, AttrWmlValue}},
}};

// A name's position is its AttributeId. Unlike the element rows, the entries carry no id to
// compare with, so the enum has to be kept in the same order by hand.
constexpr std::array<std::string_view, kAttributeCount> kAttributes{
    "abbr", "acceptcharset", "accesskey", "action", "align", "alt", "archive", "axis",
    "bgcolor", "border", "cachecontrol", "cellpadding", "cellspacing", "charset", "checked",
    "cite", "class", "classid", "codebase", "codetype", "cols", "colspan", "content",
    "conversion", "coords", "data", "declare", "domain", "enctype", "for", "headers", "height",
    "href", "hreflang", "hspace", "http-equiv", "id", "label", "language", "longdesc",
    "maxlength", "media", "method", "multiple", "name", "nohref", "path", "profile", "rel",
    "rev", "rows", "rowspan", "scheme", "scope", "selected", "sendreferer", "shape", "size",
    "src", "standby", "start", "style", "summary", "tabindex", "target", "title", "type",
    "usemap", "valign", "value", "valuetype", "version", "vspace", "width", "wml:align",
    "wml:columns", "wml:emptyok", "wml:format", "wml:forua", "wml:iname", "wml:ivalue",
    "wml:localsrc", "wml:mode", "wml:name", "wml:newcontext", "wml:onenterbackward",
    "wml:onenterforward", "wml:onpick", "wml:ontimer", "wml:type", "wml:use-xml-fragments",
    "wml:value", "xml:lang", "xml:space", "xmlns", "xmlns:wml"};

// Checks both that row i has id i and that names strictly ascend, which also rules out duplicates.
// The order is by character value: digits and ':' come before letters, so "h6" precedes "head",
// and "wml" precedes "wml:access".
constexpr bool ElementTableIsOrdered() {
  for (int i = 0; i < kElementCount; ++i) {
    if (kElements[i].id != i) return false;
    if (i > 0 && !(kElements[i - 1].name < kElements[i].name)) return false;
  }
  return true;
}
// Strictly ascending here too, so a name entered twice fails. "xml:space" comes before "xmlns"
// because ':' sorts before 'n'.
constexpr bool AttributeTableIsOrdered() {
  for (int i = 1; i < kAttributeCount; ++i)
    if (!(kAttributes[i - 1] < kAttributes[i])) return false;
  return true;
}
// The lookups by name depend on these.
static_assert(ElementTableIsOrdered(), "element ids must equal their sorted index");
static_assert(AttributeTableIsOrdered(), "attribute names must be sorted");

// The parser looks a name up for every tag and attribute: instead of a
// binary search over the whole table, a name is compared only with the
// few names of its own first letter. Slot 0 holds the names that do not
// start with a lower-case letter ("" alone), 1 to 26 those of 'a' to 'z'.
constexpr int kLetterSlots = 27;
using LetterStarts = std::array<std::uint16_t, kLetterSlots + 1>;

// "" gives 0, "a" gives 1 and "table" gives 20. Upper-case names fall into slot 0 too, where they
// match nothing, so lookups by name are case-sensitive.
constexpr int LetterSlot(std::string_view name) {
  return name.empty() || name[0] < 'a' || name[0] > 'z' ? 0 : 1 + (name[0] - 'a');
}

// Where each slot's names begin in a sorted table of `count` names; the
// last entry is the table's end.
template <typename NameOf>
constexpr LetterStarts StartsOf(int count, NameOf nameOf) {
  LetterStarts starts{};
  int i = 0;
  // `i` only moves forward, so one pass over the table fills all the slots. The loop runs one past
  // the last slot: no name has slot 27, so `i` reaches `count` there and the last entry becomes
  // the end.
  for (int slot = 0; slot <= kLetterSlots; ++slot) {
    while (i < count && LetterSlot(nameOf(i)) < slot) ++i;
    // The first index whose name belongs to this slot or a later one. In the element table "" is
    // row 0 and the names in 'a' are rows 1 to 5, so starts[1] is 1 and starts[2] is 6. No element
    // begins with 'g', so starts[7] equals starts[8] and the range is empty.
    starts[slot] = static_cast<std::uint16_t>(i);
  }
  return starts;
}

// True when the slots of a sorted table run in order, so that each
// slot's names are together.
template <typename NameOf>
constexpr bool SlotsAreTogether(int count, NameOf nameOf) {
  // Sorted order alone does not guarantee this: a name beginning with a character above 'z' would
  // sort last and yet belong to slot 0, and StartsOf would put it in the wrong range.
  for (int i = 1; i < count; ++i)
    if (LetterSlot(nameOf(i - 1)) > LetterSlot(nameOf(i))) return false;
  return true;
}

// These two accessors let the same templates serve both tables, although one holds rows and the
// other bare names.
constexpr std::string_view ElementNameAt(int i) { return kElements[i].name; }
constexpr std::string_view AttributeNameAt(int i) { return kAttributes[i]; }
static_assert(SlotsAreTogether(kElementCount, ElementNameAt) && SlotsAreTogether(kAttributeCount, AttributeNameAt));
constexpr LetterStarts kElementStarts = StartsOf(kElementCount, ElementNameAt);
constexpr LetterStarts kAttributeStarts = StartsOf(kAttributeCount, AttributeNameAt);

// The index of the name in its table, or -1.
template <typename NameOf>
int IndexOfName(const LetterStarts& starts, NameOf nameOf, std::string_view name) {
  // Slot 26 can still read starts[slot + 1], because the array has one entry more than there are
  // slots. Looking up "title" visits only the names in 't', from "table" on.
  const int slot = LetterSlot(name);
  for (int i = starts[slot]; i < starts[slot + 1]; ++i) {
    // The names are short: a loop beats a call of memcmp.
    const std::string_view candidate = nameOf(i);
    // Equal lengths let the loop below index both names with `k`, and keep a prefix from matching:
    // "t" is not "td".
    if (candidate.size() != name.size()) continue;
    std::size_t k = 0;
    while (k < name.size() && candidate[k] == name[k]) ++k;
    // An empty name matches an empty candidate at once with k at 0. Only the element table has
    // one, in row 0.
    if (k == name.size()) return i;
  }
  return -1;
}
// The order check cannot see whether the enum agrees with the names. These two entries tie them
// together, one where the prefixed names begin and one at the very end of the table.
static_assert(kAttributes[AttrXmlnsWml] == "xmlns:wml" && kAttributes[AttrWmlAlign] == "wml:align");

// WML 1.x names with their WML 2.0 forms.
struct NamePair {
  // Must not be empty: MapName reads its first character.
  std::string_view wml1;
  std::string_view wml2;
};
// The order does not matter, as MapName scans from the front. "wml" is absent because its name is
// the same in both forms.
constexpr NamePair kWmlElementNames[] = {
    {"access", "wml:access"},     {"anchor", "wml:anchor"},   {"card", "wml:card"},
    {"do", "wml:do"},             {"getvar", "wml:getvar"},   {"go", "wml:go"},
    {"noop", "wml:noop"},         {"onevent", "wml:onevent"}, {"postfield", "wml:postfield"},
    {"prev", "wml:prev"},         {"refresh", "wml:refresh"}, {"setvar", "wml:setvar"},
    {"template", "wml:template"}, {"timer", "wml:timer"}};
// "align", "name", "type" and "value" are also plain attributes in kAttributes, so the mapping
// changes the meaning of a valid name. It belongs to names written in WML 1.x, not to names in
// general.
constexpr NamePair kWmlAttributeNames[] = {
    {"align", "wml:align"},
    {"columns", "wml:columns"},
    {"emptyok", "wml:emptyok"},
    {"format", "wml:format"},
    {"forua", "wml:forua"},
    {"iname", "wml:iname"},
    {"ivalue", "wml:ivalue"},
    {"localsrc", "wml:localsrc"},
    {"mode", "wml:mode"},
    {"name", "wml:name"},
    {"newcontext", "wml:newcontext"},
    {"onenterbackward", "wml:onenterbackward"},
    {"onenterforward", "wml:onenterforward"},
    {"onpick", "wml:onpick"},
    {"ontimer", "wml:ontimer"},
    {"type", "wml:type"},
    {"use-xml-fragments", "wml:use-xml-fragments"},
    {"value", "wml:value"}};

// Keeps the element mapping from hiding a real element: if kElements gained a plain "card",
// mapping would make it unreachable. The attribute pairs could not pass such a check, since four
// of them overlap on purpose with plain names.
constexpr bool WmlElementNamesAreNoElements() {
  for (const NamePair& pair : kWmlElementNames)
    for (const ElementInfo& element : kElements)
      if (element.name == pair.wml1) return false;
  return true;
}
static_assert(WmlElementNamesAreNoElements());

// The array size is deduced, so pairs can be added to either table without changing this. The
// result points either at a literal or at the caller's own characters, so it must not outlive the
// name passed in.
template <std::size_t N>
std::string_view MapName(const NamePair (&pairs)[N], std::string_view name) {
  // A few short names: a scan that compares lengths and first letters beats
  // a binary search that compares whole names at every step (every
  // attribute of a deck is looked up here).
  for (const NamePair& pair : pairs) {
    // The length test has to come first: no wml1 name is empty, so an empty `name` fails there and
    // name[0] is not read.
    if (pair.wml1.size() == name.size() && pair.wml1[0] == name[0] && pair.wml1 == name) return pair.wml2;
  }
  // Names without a pair come back unchanged, among them those already prefixed, so mapping twice
  // gives the same result as mapping once.
  return name;
}

// The guard before kElements is indexed; the public queries take a plain int, which may be any
// value.
bool ValidElement(int id) { return id >= 0 && id < kElementCount; }

}  // namespace

// The name must be in lower case and in its prefixed form where it has one: "wml:card" is found,
// "card" is not. An empty name gives ElemText, whose row has the name "".
ElementId ElementIdFromName(std::string_view name) {
  const int index = IndexOfName(kElementStarts, ElementNameAt, name);
  return index < 0 ? ElemUnknown : static_cast<ElementId>(kElements[index].id);
}

// The index is cast straight to the id, which is why the enum must follow the order of
// kAttributes.
AttributeId AttributeIdFromName(std::string_view name) {
  const int index = IndexOfName(kAttributeStarts, AttributeNameAt, name);
  return index < 0 ? AttrUnknown : static_cast<AttributeId>(index);
}

// Null is treated as an empty name and so gives ElemText, not ElemUnknown.
ElementId ElementIdFromName(const char* name) {
  return ElementIdFromName(name ? std::string_view(name) : std::string_view());
}

// Null is treated as an empty name here too, but no attribute has one, so the result is
// AttrUnknown.
AttributeId AttributeIdFromName(const char* name) {
  return AttributeIdFromName(name ? std::string_view(name) : std::string_view());
}

// An id out of range gives "", which is also the name of ElemText, so the result alone does not
// tell them apart. The view points at a literal and stays valid.
std::string_view ElementName(int id) { return ValidElement(id) ? kElements[id].name : ""; }

std::string_view AttributeName(int id) {
  return id >= 0 && id < kAttributeCount ? kAttributes[id] : "";
}

// Returns the child's id, not a truth value. ElemText is 0, so an allowed text child returns 0:
// compare the result with -1. An unknown parent allows nothing, and Has turns down a child id out
// of range.
int IsAllowedChild(int parentId, int childId) {
  return ValidElement(parentId) && kElements[parentId].children.Has(childId) ? childId : -1;
}

// As with children, an allowed attribute can have the id 0, so only -1 means refused. Negative
// attribute ids pass the comparison here and are turned down by Has.
int IsAllowedAttribute(int elementId, int attributeId) {
  return ValidElement(elementId) && attributeId < kAttributeCount &&
                 kElements[elementId].attributes.Has(attributeId)
             ? attributeId
             : -1;
}

// True for ElemText as well, since text holds no children; false for an id out of range.
bool IsEmptyElement(int id) { return ValidElement(id) && kElements[id].empty; }

// Works as a range because the ids follow the sorted names, which puts "wml" and the prefixed
// names side by side at the end. A new name sorting after "wml:timer" would fall outside it.
// ElemWml itself counts.
bool IsWmlElementId(int id) { return id >= ElemWml && id <= ElemWmlTimer; }

// Gives "wml:card" for "card", which ElementIdFromName can then find; "p" stays "p".
std::string_view MapWmlElementName(std::string_view name) { return MapName(kWmlElementNames, name); }

std::string_view MapWmlAttributeName(std::string_view name) {
  return MapName(kWmlAttributeNames, name);
}

// The same change as MapWmlAttributeName for names already resolved to ids. Only these four have
// both a plain and a prefixed id; others, unknown ones included, pass through. An element need not
// accept both: input lists AttrName and AttrWmlName, form only AttrName.
int RemapWmlAttributeId(int id) {
  switch (id) {
    case AttrAlign: return AttrWmlAlign;
    case AttrName: return AttrWmlName;
    case AttrType: return AttrWmlType;
    case AttrValue: return AttrWmlValue;
    default: return id;
  }
}

// Returns a pointer into `text` at the first match, or null when there is none or an argument is
// null.
const char* FindNoCase(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  // Folds only 'A' to 'Z', whatever the locale; other bytes have to match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const std::size_t length = std::char_traits<char>::length(pattern);
  // An empty pattern matches at the start. Without this return, `first` would be the terminator,
  // which the loop never compares, and the result would be null.
  if (length == 0) return text;
  const char first = lower(pattern[0]);
  for (const char* p = text; *p; ++p) {
    if (lower(*p) != first) continue;
    // The first character has matched already, so counting starts at 1. With the pattern "abc" in
    // "ABABC", the try at 0 stops with i at 2, and the search resumes at the next character, so
    // the match at 2 is found. The test of p[i] stops a try at the end of the text.
    std::size_t i = 1;
    while (i < length && p[i] && lower(p[i]) == lower(pattern[i])) ++i;
    // A text that ends in the middle of the pattern leaves `i` short of `length`, so a partial
    // match is not reported.
    if (i == length) return p;
  }
  return nullptr;
}
