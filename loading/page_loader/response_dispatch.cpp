// What becomes of each response the fetcher hands over: authentication
// retries, the download decision, the history, cookies, and delivery by
// content type as a document, script, style sheet, picture or plain text,
// or the built-in error page.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/http/header_lookup.h"
#include "base/text/text_conversion.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/fetcher/response_cookies.h"
#include "loading/page_loader/error_page.h"
#include "loading/page_loader/loader_query.h"
#include "loading/page_loader/page_loader.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"
#include "loading/settings/settings_store.h"
#include "stack/wbxml/bounded_decoding.h"

namespace {

constexpr std::int32_t kResultSilentEnd = 24;

bool IsScript(ContentType type) { return type == kContentWmlScript || type == kContentWmlScriptc; }
bool IsPicture(ContentType type) { return type >= kContentBmp && type <= kContentTiff; }
bool IsMarkup(ContentType type) { return type >= kContentWapXhtml && type <= kContentWmlc; }
bool IsHtml(ContentType type) { return type == kContentHtml || type == kContentHtmlLong; }

const char* Text(const std::uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

}  // namespace

ResponseInfo::ResponseInfo(bool subResource, const char* url, const char* requested, EventBytes body,
                           const char* contentType, const char* headers, bool last, bool fromCache)
    : subResource_(subResource ? 1 : 0),
      url_(url, kTextLimit),
      requested_(requested != nullptr && url != nullptr && std::strcmp(url, requested) != 0 ? requested : "",
                 kTextLimit),
      body_(body.Length() <= kBodyLimit ? std::move(body) : EventBytes(nullptr, 0)),
      contentType_(contentType, kTextLimit),
      headers_(headers, kTextLimit),
      last_(last ? 1 : 0),
      fromCache_(fromCache ? 1 : 0) {}

void PageLoader::PostLoadingEnded(bool wake) {
  events_.Post(kEventLoadingEnded);
  if (wake) listener_.Wake();
}

void PageLoader::PostResponseInfo(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length,
                                  const char* mimeType, const char* headers, bool last, bool fromCache) {
  const std::string requested = RequestedUrl(id);
  EventBytes copy = length <= ResponseInfo::kBodyLimit ? responseBody_.Copy(body, length) : EventBytes(nullptr, 0);
  auto info = std::make_unique<ResponseInfo>(id != 0, url, requested.c_str(), std::move(copy), mimeType, headers,
                                             last, fromCache);
  events_.PostObject(kEventResponseInformation, info);
  listener_.Wake();
  if (id == 0 && url != nullptr) visited_.Add(url, "");
}

void PageLoader::PostLoadFailed(const char* url, std::int32_t code, const char* text) {
  auto status = std::make_unique<StatusInfo>(url, code, text, text);
  events_.PostObject(kEventLoadFailed, status);
  listener_.Wake();
}

std::uint8_t PageLoader::DownloadDecision(const char* url, const char* mimeType, const char* headers,
                                          const std::uint8_t* body, std::uint32_t length, std::uint8_t preset) {
  DownloadQuery query(preset);
  query.url = url != nullptr ? url : "";
  query.mimeType = mimeType != nullptr ? mimeType : "";
  if (auto disposition = FindHeaderValue(headers != nullptr ? headers : "", "content-disposition")) {
    query.fileName = FindHeaderParameter(*disposition, "filename");
  }
  query.body = body;
  query.length = length;
  listener_.Ask(query);
  return query.answer;
}

void PageLoader::OnResponseComplete(std::int32_t id, const char* url, std::int32_t code, const std::uint8_t* body,
                                    std::uint32_t length, const char* headers, const ContentInfo& info, bool last,
                                    bool fromCache, const EventBytes* held) {
  const bool main = id == 0;
  const ResponseBody::Scope scope(responseBody_, body, length, held);
  if (code == 0) {
    if (main && CheckAuthentication(info.status)) return;
    PostResponseInfo(id, url, body, length, info.mimeType, headers, last, fromCache);
    if (main && info.status == 200) {
      const bool download = info.type == kContentJad || info.type == kContentJavaArchive ||
                            info.type == kContentXJar || info.type == kContentUnknown;
      const std::uint32_t asked = current_.Assigned();
      if (DownloadDecision(url, info.mimeType, headers, body, length, download ? 0 : 1) == 0) {
        // Taken: the page shown stays, and so does its request; unless
        // another page was asked for while the user answered, which is
        // loading now.
        if (current_.RestoreCopyFor(asked)) PostLoadingEnded(true);
        return;
      }
    }
    // The copy is the request of the page shown: a response that asks for
    // credentials, is taken as a download or is a script does not replace it.
    if (main && !IsScript(info.type)) current_.SaveCopy();
  }

  if (code == 0 && info.status == 200) {
    if (main) {
      pendingPostLength_ = 0;
      pendingPostUrl_.clear();
    }
    Dispatch(id, url, body, length, headers, info, last, fromCache);
    return;
  }
  if (!main || code == kResultSilentEnd) {
    if (last) PostLoadingEnded(true);
    return;
  }

  const std::string where = url != nullptr ? url : CurrentWholeUrl();
  // A failure without any response has status 0, and the fetcher's own
  // failures (negative codes, such as a redirect that leads nowhere) may
  // come with the status that led to them: their own code is reported then.
  PostLoadFailed(where.c_str(), code < 0 || info.status == 200 || info.status == 0 ? code : info.status,
                 headers != nullptr ? headers : "");
  if (showErrorPages_ == 0) return;
  KeepPostForRetry(current_);
  if (length > 0 && body != nullptr && IsMarkup(info.type)) {
    Dispatch(id, url, body, length, headers, info, last, false);
    return;
  }
  const StackSession* session = fetcher_.Session();
  const std::string page =
      BuildErrorPage(where, code, info.status, true, session != nullptr ? session->GatewayAddress() : "");
  const ContentInfo errorInfo{kContentWapXhtml, kContentTypes[kContentWapXhtml].mimeType, info.status, 0};
  Dispatch(id, url, reinterpret_cast<const std::uint8_t*>(page.data()), static_cast<std::uint32_t>(page.size()),
           headers, errorInfo, last, false);
}

void PageLoader::FileCookies(const char* headers, const char* url) {
  if (headers == nullptr || *headers == 0 || !SettingsStore::Instance().GetBool(kSettingAllowCookies)) return;
  Url answered;
  if (url == nullptr || !answered.Set(url, false)) return;
  // Filed under the URL that answered, never the page's (or its base's).
  FileResponseCookies(cookies_, headers, answered);
  bool posted = false;
  std::size_t from = 0;
  for (;;) {
    std::size_t end = 0;
    auto value = FindHeaderValue(headers, "set-cookie", from, &end);
    if (!value) break;
    posted |= events_.Post(kEventCookieReceived, value->c_str(), static_cast<std::uint32_t>(value->size() + 1));
    from = end;
  }
  if (posted) listener_.Wake();
}

void PageLoader::Dispatch(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length,
                          const char* headers, const ContentInfo& info, bool last, bool fromCache) {
  const bool main = id == 0;
  if (main && fetcher_.m_historyMove == 0 && !IsScript(info.type)) fetcher_.History().Push(current_);
  // Only a response from the network files cookies: the cache keeps none,
  // and an old entry that has some must not bring them back.
  if (!fromCache) FileCookies(headers, url);

  const ContentType type = info.type;
  if (type == kContentWapXhtml || type == kContentHtml || type == kContentHtmlLong || type == kContentXhtml ||
      type == kContentWmlXml || type == kContentWapWmlXml) {
    if (main) DeliverDocument(Text(body), length, type, info.codePage, headers, true, true, false);
  } else if (type == kContentWml) {
    if (main) DeliverWml(Text(body), length, info.codePage, headers, true);
  } else if (type == kContentWmlc) {
    if (main) DeliverCompiledWml(body, length, info.codePage, headers);
  } else if (IsScript(type)) {
    DeliverScript(body, length, type == kContentWmlScriptc);
  } else if (type == kContentCss) {
    if (!main) DeliverStyleSheet(id, body, length);
  } else if (IsPicture(type)) {
    DeliverImage(id, body, length, info.mimeType);
  } else if (main) {
    DeliverPlainText(body, length, info.codePage);
  }
  if ((!main || IsPicture(type)) && last) PostLoadingEnded(true);
}

void PageLoader::DeliverWml(const char* text, std::uint32_t length, std::int32_t codePage, const char* headers,
                            bool retry) {
  if (!DeliverDocument(text, length, kContentWml, codePage, headers, true, false, false) && retry) {
    DeliverDocument(text, length, kContentWml, codePage, headers, true, true, false);
  }
}

void PageLoader::DeliverCompiledWml(const std::uint8_t* body, std::uint32_t length, std::int32_t codePage,
                                    const char* headers) {
  // Every failure shows the error page for an undecodable deck rather than
  // leaving the previous page on screen without a word.
  constexpr std::int32_t kUndecodable = -6;
  std::vector<char> text;
  std::int32_t charset = 0;
  WbxmlResult result = kWbxmlTruncated;
  if (body != nullptr && length > 0 && length <= kWmlcInputLimit) {
    result = DecodeWbxmlWithin(body, length, std::min(length, kWmlcOutputLimit / 2) * 2, kWmlcOutputLimit, &text,
                               &charset);
  }
  if (result != kWbxmlOk) {
    const std::string where = CurrentWholeUrl();
    const std::string page = BuildErrorPage(where, kUndecodable, 0, true);
    PostLoadFailed(where.c_str(), kUndecodable, "");
    if (showErrorPages_ != 0) {
      DeliverDocument(page.c_str(), static_cast<std::uint32_t>(page.size()), kContentWapXhtml, 0, nullptr, true,
                      true, false);
    } else {
      PostLoadingEnded(true);
    }
    return;
  }
  const UINT decodedPage = MibEnumToCodePage(charset);
  DeliverWml(text.data(), static_cast<std::uint32_t>(text.size()),
             decodedPage != 0 ? static_cast<std::int32_t>(decodedPage) : codePage, headers, false);
}

void PageLoader::DeliverScript(const std::uint8_t* body, std::uint32_t length, bool compiled) {
  std::string url = CurrentWholeUrl();
  const char* fragment = current_.GetUrl().GetPart(UrlPart::Fragment);
  if (fragment != nullptr && *fragment != 0) url += std::string("#") + fragment;
  events_.PostText(compiled ? kEventCompiledWmlScript : kEventWmlScriptSource, 0, url.c_str(), body, length);
  current_.RestoreCopy();
  listener_.Wake();
}

void PageLoader::DeliverStyleSheet(std::int32_t id, const std::uint8_t* body, std::uint32_t length) {
  if (id == 0) return;
  events_.PostText(kEventStyleSheetText, id, "", body, length);
  listener_.Wake();
}

void PageLoader::DeliverImage(std::int32_t id, const std::uint8_t* body, std::uint32_t length,
                              const char* mimeType) {
  if (id == 0) {
    DeliverDocument(kPicturePage, static_cast<std::uint32_t>(std::strlen(kPicturePage)), kContentXhtml, 0, nullptr,
                    true, true, false);
  }
  events_.PostText(kEventSubResourceData, id, mimeType != nullptr ? mimeType : "", body, length);
  listener_.Wake();
}

void PageLoader::DeliverPlainText(const std::uint8_t* body, std::uint32_t length, std::int32_t codePage) {
  WrapPlainText(fetcher_.Holder(), Text(body), length, codePage);
  PostParsedDocument(false);
  events_.Post(kEventPageSource, body, length);
  listener_.Wake();
}

void PageLoader::PostParsedDocument(bool cssCaseInsensitive) {
  auto parsed = std::make_unique<ParsedDocument>();
  parsed->tree = fetcher_.Holder().Take();
  parsed->cssCaseInsensitive = cssCaseInsensitive;
  events_.PostObject(kEventParsedDocument, parsed);
}

bool PageLoader::DeliverDocument(const char* text, std::uint32_t length, ContentType type, std::int32_t codePage,
                                 const char*, bool postSource, bool force, bool noStartEvent) {
  if (!noStartEvent) {
    events_.Post(kEventParsingStarted);
    listener_.Wake();
  }
  ParseTreeHolder& holder = fetcher_.Holder();
  const bool parsed = ParseDocument(holder, text, length, codePage);
  bool delivered = false;
  if (parsed || force) {
    // A base element changes how the document resolves its references (the
    // document reads it from the tree); the page's own address stays.
    delivered = holder.Builder() != nullptr && holder.Builder()->GetRoot() != nullptr;
    PostParsedDocument(IsHtml(type));
  }
  if (!delivered) {
    events_.Post(kEventDocumentFailed);
    PostLoadingEnded(false);
  }
  if (postSource) events_.Post(kEventPageSource, responseBody_.Copy(text, length));
  listener_.Wake();
  return delivered;
}
