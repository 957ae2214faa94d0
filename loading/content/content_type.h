// The media types the browser knows, each an id naming a {MIME type, file
// extension} pair of one fixed table.
#pragma once

#include <cstdint>

using ContentType = std::int32_t;

struct ContentTypeInfo {
  const char* mimeType;
  const char* extension;  // with its leading ".", "" = none
};

// id, constant, MIME type, extension
#define MARLIX_CONTENT_TYPES(X)                                                    \
  X(0, kContentTextPlain, "text/plain", ".txt")                                    \
  X(1, kContentWapXhtml, "application/vnd.wap.xhtml+xml", ".xht")                  \
  X(2, kContentHtml, "text/html", ".htm")                                          \
  X(3, kContentHtmlLong, "text/html", ".html")                                     \
  X(4, kContentXhtml, "application/xhtml+xml", ".xhtml")                           \
  X(5, kContentTextXml, "text/xml", ".xhtml")                                      \
  X(6, kContentWmlXml, "application/wml+xml", ".wml")                              \
  X(7, kContentWapWmlXml, "application/vnd.wap.wml+xml", ".wml")                   \
  X(8, kContentWml, "text/vnd.wap.wml", ".wml")                                    \
  X(9, kContentWmlc, "application/vnd.wap.wmlc", ".wmlc")                          \
  X(10, kContentWmlScript, "text/vnd.wap.wmlscript", ".wmls")                      \
  X(11, kContentWmlScriptc, "application/vnd.wap.wmlscriptc", ".wmlsc")            \
  X(12, kContentWmlFormUrlEncoded, "application/vnd.wap.wml.form.urlencoded", "")  \
  X(13, kContentFormUrlEncoded, "application/x-www-form-urlencoded", "")           \
  X(14, kContentMultipartFormData, "multipart/form-data", "")                      \
  X(15, kContentCss, "text/css", ".css")                                           \
  X(16, kContentJad, "text/vnd.sun.j2me.app-descriptor", ".jad")                   \
  X(17, kContentJavaArchive, "application/java-archive", ".jar")                   \
  X(18, kContentXJar, "application/x-jar", ".jar")                                 \
  X(19, kContentBmp, "image/bmp", ".bmp")                                          \
  X(20, kContentGif, "image/gif", ".gif")                                          \
  X(21, kContentJpg, "image/jpg", ".jpg")                                          \
  X(22, kContentJpeg, "image/jpeg", ".jpeg")                                       \
  X(23, kContentWbmp, "image/vnd.wap.wbmp", ".wbmp")                               \
  X(24, kContentPng, "image/png", ".png")                                          \
  X(25, kContentTiff, "image/tiff", ".tiff")                                       \
  X(26, kContentUnknown, "unknown", "")

#define MARLIX_CONTENT_TYPE_CONSTANT(id, constant, mime, extension) \
  inline constexpr ContentType constant = id;
MARLIX_CONTENT_TYPES(MARLIX_CONTENT_TYPE_CONSTANT)
#undef MARLIX_CONTENT_TYPE_CONSTANT

#define MARLIX_CONTENT_TYPE_ROW(id, constant, mime, extension) {mime, extension},
inline constexpr ContentTypeInfo kContentTypes[] = {MARLIX_CONTENT_TYPES(MARLIX_CONTENT_TYPE_ROW)};
#undef MARLIX_CONTENT_TYPE_ROW

inline constexpr int kContentTypeCount = 27;
static_assert(sizeof(kContentTypes) / sizeof(kContentTypes[0]) == kContentTypeCount);

// The id of a MIME type as found in a Content-Type header (compared up to
// the first blank or ";", case-sensitively), or with `byExtension` of a file
// extension with its leading "."; kContentUnknown when nothing matches or
// for no text.
ContentType LookupContentType(const char* text, bool byExtension);
