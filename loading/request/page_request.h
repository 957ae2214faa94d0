// The request of one page: the request headers, an optional POST body and
// the per-page state the back/forward list keeps.
#pragma once

#include <cstdint>
#include <memory>

#include "loading/request/request_info.h"
#include "stack/sys/threads.h"

class PageRequest : public RequestInfo {
 public:
  static constexpr std::uint32_t kBodyLimit = 0x100000;
  // Page flag: keep the request out of the back/forward list.
  static constexpr std::uint32_t kPageFlagNoHistory = 2;
  static constexpr const char* kDefaultBodyType = "application/x-www-form-urlencoded";

  PageRequest();
  // A copy is a fresh GET: no POST flag or body, scroll position 0, not in
  // the history; body type, content check, page flags and focus are kept.
  PageRequest(const PageRequest& other);
  // Copies everything; a body that cannot be made room for leaves this
  // request's body as it was.
  PageRequest& operator=(const PageRequest& other);
  ~PageRequest() override = default;

  bool IsPost() const override { return post_ != 0; }
  // Clearing the flag also empties the body.
  void SetPost(bool post);
  // Copies body and content type and sets the POST flag; false (nothing
  // changed) for a body or type above 1 MB or when there is no room.
  bool SetBody(const void* bytes, std::uint32_t length, const char* contentType);
  const char* GetBodyType() const;
  const std::uint8_t* Body() const { return body_.Data(); }
  std::uint32_t BodyLength() const { return bodyLength_; }
  // Whether the body holds a password typed on a secure page that has gone
  // only to https addresses: it goes on to a plain http one only with the
  // user's yes. A new body, or none, holds none until told.
  bool HoldsSecurePassword() const { return securePassword_ != 0; }
  void SetHoldsSecurePassword(bool holds) { securePassword_ = holds && post_ != 0 ? 1 : 0; }
  // Whether the submission that made the request says it carries what the
  // user typed into a password field: the stack log masks its address's path
  // and query and its body (as it does for any request found to carry a
  // typed text, TypedPasswords). A copy (a new request) and a new body carry
  // none until told; a redirect keeps it.
  bool HoldsTypedPassword() const { return typedPassword_ != 0; }
  void SetHoldsTypedPassword(bool holds) { typedPassword_ = holds ? 1 : 0; }

  bool InHistory() const { return inHistory_ != 0; }
  void SetInHistory(bool inHistory) { inHistory_ = inHistory ? 1 : 0; }
  std::int32_t ScrollX() const { return scrollX_; }
  std::int32_t ScrollY() const { return scrollY_; }
  void SetScroll(std::int32_t x, std::int32_t y) {
    scrollX_ = x;
    scrollY_ = y;
  }
  bool ContentChecked() const { return contentChecked_ != 0; }
  void SetContentChecked(bool checked) { contentChecked_ = checked ? 1 : 0; }
  std::uint32_t PageFlags() const { return pageFlags_; }
  void SetPageFlags(std::uint32_t flags) { pageFlags_ = flags; }
  // -1 for none.
  std::int32_t FocusedElement() const { return focusedElement_; }
  void SetFocusedElement(std::int32_t index) { focusedElement_ = index; }

 private:
  std::int32_t post_ = 0;
  InlineBuffer<char, 32> bodyType_;
  InlineBuffer<std::uint8_t, 4> body_;
  std::uint32_t bodyLength_ = 0;
  std::uint8_t securePassword_ = 0;
  std::uint8_t typedPassword_ = 0;
  std::uint8_t inHistory_ = 0;
  std::int32_t scrollX_ = 0;
  std::int32_t scrollY_ = 0;
  std::uint8_t contentChecked_ = 0;
  std::uint32_t pageFlags_ = 0;
  std::int32_t focusedElement_ = -1;
};

// The page loader's current request, read and written from the UI thread
// and from the threads that deliver responses, with a saved copy.
class LockedPageRequest : public PageRequest {
 public:
  LockedPageRequest();
  ~LockedPageRequest() override;
  LockedPageRequest(const LockedPageRequest&) = delete;
  LockedPageRequest& operator=(const LockedPageRequest&) = delete;

  // Creates the saved copy when there is none and assigns this request to it.
  void SaveCopy();
  void Assign(const PageRequest& request);
  // Assigns the saved copy (when there is one) back; the copy stays.
  void RestoreCopy();
  // How many requests were assigned so far: a thread that waited for the
  // user's answer about one tells by it whether another took its place.
  std::uint32_t Assigned() const;
  // RestoreCopy while the request assigned as `assigned` is still the
  // current one; whether it was.
  bool RestoreCopyFor(std::uint32_t assigned);

 private:
  std::unique_ptr<PageRequest> saved_;
  std::uint32_t assigned_ = 0;
  mutable Mutex mutex_{};
};
