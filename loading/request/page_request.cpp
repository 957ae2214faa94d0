#include "loading/request/page_request.h"

#include <cstring>
#include <new>
#include <string>

PageRequest::PageRequest() : bodyType_(0, kTextLimit), body_(0, kBodyLimit) {}

PageRequest::PageRequest(const PageRequest& other) : PageRequest() {
  *this = other;
  post_ = 0;
  bodyLength_ = 0;
  securePassword_ = 0;
  typedPassword_ = 0;
  scrollX_ = 0;
  scrollY_ = 0;
  inHistory_ = 0;
}

PageRequest& PageRequest::operator=(const PageRequest& other) {
  if (&other == this) return *this;
  RequestInfo::operator=(other);
  post_ = other.post_;
  inHistory_ = other.inHistory_;
  scrollX_ = other.scrollX_;
  scrollY_ = other.scrollY_;
  focusedElement_ = other.focusedElement_;
  pageFlags_ = other.pageFlags_;
  bodyType_.Assign(other.bodyType_.Data());
  contentChecked_ = other.contentChecked_;
  if (body_.Reserve(other.bodyLength_)) {
    if (other.bodyLength_ > 0) std::memcpy(body_.Data(), other.body_.Data(), other.bodyLength_);
    bodyLength_ = other.bodyLength_;
    securePassword_ = other.securePassword_;
    typedPassword_ = other.typedPassword_;
  } else {
    // The body kept, the address taken: either may carry a password.
    typedPassword_ |= other.typedPassword_;
  }
  return *this;
}

void PageRequest::SetPost(bool post) {
  post_ = post ? 1 : 0;
  if (post) return;
  bodyLength_ = 0;
  securePassword_ = 0;
}

bool PageRequest::SetBody(const void* bytes, std::uint32_t length, const char* contentType) {
  std::size_t typeLength = contentType == nullptr ? 0 : std::strlen(contentType);
  if (length > kBodyLimit || typeLength >= kTextLimit || (bytes == nullptr && length > 0)) {
    return false;
  }
  // Growing a buffer drops its content, so the old type is kept aside until
  // both buffers have room.
  const std::string oldType(bodyType_.Data());
  if (!bodyType_.Reserve(static_cast<std::uint32_t>(typeLength + 1))) return false;
  if (!body_.Reserve(length)) {
    bodyType_.Assign(oldType.c_str());
    return false;
  }
  if (length > 0) std::memmove(body_.Data(), bytes, length);
  bodyLength_ = length;
  bodyType_.Assign(contentType);
  post_ = 1;
  securePassword_ = 0;
  typedPassword_ = 0;
  return true;
}

const char* PageRequest::GetBodyType() const {
  return bodyType_.Data()[0] == '\0' ? kDefaultBodyType : bodyType_.Data();
}

LockedPageRequest::LockedPageRequest() { MutexInit(&mutex_); }

LockedPageRequest::~LockedPageRequest() {
  MutexDestroy(&mutex_);
  saved_.reset();
}

void LockedPageRequest::SaveCopy() {
  ScopedLock lock(&mutex_);
  if (!saved_) {
    saved_.reset(new (std::nothrow) PageRequest());
    if (!saved_) return;
  }
  *saved_ = *this;
}

void LockedPageRequest::Assign(const PageRequest& request) {
  ScopedLock lock(&mutex_);
  PageRequest::operator=(request);
  ++assigned_;
}

void LockedPageRequest::RestoreCopy() {
  ScopedLock lock(&mutex_);
  if (saved_) PageRequest::operator=(*saved_);
}

std::uint32_t LockedPageRequest::Assigned() const {
  ScopedLock lock(&mutex_);
  return assigned_;
}

bool LockedPageRequest::RestoreCopyFor(std::uint32_t assigned) {
  ScopedLock lock(&mutex_);
  if (assigned_ != assigned) return false;
  if (saved_) PageRequest::operator=(*saved_);
  return true;
}
