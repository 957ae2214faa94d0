#include "loading/request/shared_header_texts.h"

namespace {

constexpr std::uint32_t kSharedTextLimit = 0x100000;

constexpr const char* kDefaultUserAgent = "Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)";
constexpr const char* kDefaultAccept =
    "application/xhtml+xml; profile=\"http://www.wapforum.org/xhtml\", text/html, "
    "application/wml+xml, application/vnd.wap.wml+xml, application/vnd.wap.xhtml+xml, "
    "application/vnd.wap.wmlc, text/vnd.wap.wml, text/css, image/vnd.wap.wbmp, image/jpeg, "
    "image/gif, image/tiff, image/png, */*";
constexpr const char* kDefaultExtraHeaders = "Accept-Encoding: gzip,deflate";

}  // namespace

SharedHeaderTexts::SharedHeaderTexts()
    : texts_{{kDefaultUserAgent, kSharedTextLimit},
             {kDefaultAccept, kSharedTextLimit},
             {kDefaultExtraHeaders, kSharedTextLimit}} {
  MutexInit(&mutex_);
}

SharedHeaderTexts::~SharedHeaderTexts() { MutexDestroy(&mutex_); }

SharedHeaderTexts& SharedHeaderTexts::Instance() {
  static SharedHeaderTexts texts;
  return texts;
}

std::string SharedHeaderTexts::Get(Which which) {
  ScopedLock lock(&mutex_);
  return texts_[which].Data();
}

void SharedHeaderTexts::Set(Which which, const char* text) {
  ScopedLock lock(&mutex_);
  texts_[which].Assign(text);
}
