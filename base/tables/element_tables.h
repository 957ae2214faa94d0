// The vocabulary of the markup model: element and attribute ids with their
// names and content model, the WML 1.x name maps, the named character
// entities with the decoding of character references, and a case-insensitive
// substring search.
//
// Every table here is constant data: nothing is filled at run time, so the
// parser may use them from any thread without locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sys/wide_string.h"

// Each id is the index of its entry in the element table; the names are in
// ascending byte order so that a binary search on the name finds the id.
enum ElementId : int {
  ElemUnknown = -1,
  ElemText = 0,  // character data; its name is ""
  ElemA,
  ElemAbbr,
  ElemAcronym,
  ElemAddress,
  ElemArea,
  ElemB,
  ElemBase,
  ElemBig,
  ElemBlockquote,
  ElemBody,  // 10
  ElemBr,
  ElemCaption,
  ElemCite,
  ElemCode,
  ElemDd,
  ElemDfn,
  ElemDiv,
  ElemDl,
  ElemDt,
  ElemEm,  // 20
  ElemFieldset,
  ElemForm,
  ElemFrame,
  ElemFrameset,
  ElemH1,
  ElemH2,
  ElemH3,
  ElemH4,
  ElemH5,
  ElemH6,  // 30
  ElemHead,
  ElemHr,
  ElemHtml,
  ElemI,
  ElemImg,
  ElemInput,
  ElemKbd,
  ElemLabel,
  ElemLi,
  ElemLink,  // 40
  ElemMap,
  ElemMeta,
  ElemObject,
  ElemOl,
  ElemOptgroup,
  ElemOption,
  ElemP,
  ElemParam,
  ElemPre,
  ElemQ,  // 50
  ElemSamp,
  ElemScript,
  ElemSelect,
  ElemSmall,
  ElemSpan,
  ElemStrong,
  ElemStyle,
  ElemTable,
  ElemTd,
  ElemTextarea,  // 60
  ElemTh,
  ElemTitle,
  ElemTr,
  ElemU,
  ElemUl,
  ElemVar,
  ElemWml,
  ElemWmlAccess,
  ElemWmlAnchor,
  ElemWmlCard,  // 70
  ElemWmlDo,
  ElemWmlGetvar,
  ElemWmlGo,
  ElemWmlNoop,
  ElemWmlOnevent,
  ElemWmlPostfield,
  ElemWmlPrev,
  ElemWmlRefresh,
  ElemWmlSetvar,
  ElemWmlTemplate,  // 80
  ElemWmlTimer,
};
inline constexpr int kElementCount = 82;

enum AttributeId : int {
  AttrUnknown = -1,
  AttrAbbr = 0,
  AttrAcceptcharset,
  AttrAccesskey,
  AttrAction,
  AttrAlign,
  AttrAlt,
  AttrArchive,
  AttrAxis,
  AttrBgcolor,
  AttrBorder,
  AttrCachecontrol,  // 10
  AttrCellpadding,
  AttrCellspacing,
  AttrCharset,
  AttrChecked,
  AttrCite,
  AttrClass,
  AttrClassid,
  AttrCodebase,
  AttrCodetype,
  AttrCols,  // 20
  AttrColspan,
  AttrContent,
  AttrConversion,
  AttrCoords,
  AttrData,
  AttrDeclare,
  AttrDomain,
  AttrEnctype,
  AttrFor,
  AttrHeaders,  // 30
  AttrHeight,
  AttrHref,
  AttrHreflang,
  AttrHspace,
  AttrHttpEquiv,
  AttrId,
  AttrLabel,
  AttrLanguage,
  AttrLongdesc,
  AttrMaxlength,  // 40
  AttrMedia,
  AttrMethod,
  AttrMultiple,
  AttrName,
  AttrNohref,
  AttrPath,
  AttrProfile,
  AttrRel,
  AttrRev,
  AttrRows,  // 50
  AttrRowspan,
  AttrScheme,
  AttrScope,
  AttrSelected,
  AttrSendreferer,
  AttrShape,
  AttrSize,
  AttrSrc,
  AttrStandby,
  AttrStart,  // 60
  AttrStyle,
  AttrSummary,
  AttrTabindex,
  AttrTarget,
  AttrTitle,
  AttrType,
  AttrUsemap,
  AttrValign,
  AttrValue,
  AttrValuetype,  // 70
  AttrVersion,
  AttrVspace,
  AttrWidth,
  AttrWmlAlign,
  AttrWmlColumns,
  AttrWmlEmptyok,
  AttrWmlFormat,
  AttrWmlForua,
  AttrWmlIname,
  AttrWmlIvalue,  // 80
  AttrWmlLocalsrc,
  AttrWmlMode,
  AttrWmlName,
  AttrWmlNewcontext,
  AttrWmlOnenterbackward,
  AttrWmlOnenterforward,
  AttrWmlOnpick,
  AttrWmlOntimer,
  AttrWmlType,
  AttrWmlUseXmlFragments,  // 90
  AttrWmlValue,
  AttrXmlLang,
  AttrXmlSpace,
  AttrXmlns,
  AttrXmlnsWml,
};
inline constexpr int kAttributeCount = 96;

// Exact byte comparison, so names must already be lower case; ElemUnknown /
// AttrUnknown when the name is not in the table. An empty name is the text id.
ElementId ElementIdFromName(std::string_view name);
AttributeId AttributeIdFromName(std::string_view name);
// The same for zero-terminated names; a null name counts as "".
ElementId ElementIdFromName(const char* name);
AttributeId AttributeIdFromName(const char* name);

// "" for an id outside the table.
std::string_view ElementName(int id);
std::string_view AttributeName(int id);

// The child (or attribute) id when the element's content model lists it,
// else -1.
int IsAllowedChild(int parentId, int childId);
int IsAllowedAttribute(int elementId, int attributeId);

// Empty elements never have content (the tree builder never opens them).
bool IsEmptyElement(int id);
bool IsWmlElementId(int id);

// The WML 2.0 form of a WML 1.x element or attribute name ("card" gives
// "wml:card"), or the name itself. No WML 1.x element name is the name of
// an element as it stands: an element name that is known maps to itself.
std::string_view MapWmlElementName(std::string_view name);
std::string_view MapWmlAttributeName(std::string_view name);

// Attributes read from an element of a WML 1.x deck: align, name, type and
// value are stored under their wml: ids.
int RemapWmlAttributeId(int id);

// The code of a named character entity (case-sensitive, the whole name), or
// -1. "shy" has the code 0: it removes the reference.
int FindEntity(const char16_t* name, std::size_t length);
inline constexpr int kEntityCount = 253;

// Decodes named and numeric character references in place; the text never
// grows. References to U+10000..U+10FFFF become surrogate pairs; surrogates,
// values above U+10FFFF and numbers too long to hold become U+FFFD; 0, 173
// (soft hyphen) and 8203 (zero-width space) remove the reference. Decoding
// stops at a '&' that no ';' follows; the rest of the text is kept.
WideString& DecodeEntities(WideString& text);
// The same on a zero-terminated buffer; returns the buffer.
char16_t* DecodeEntities(char16_t* text);

// Case-insensitive (ASCII) search of pattern in text; the position of the
// first match or null. An empty pattern matches at the start.
const char* FindNoCase(const char* text, const char* pattern);
