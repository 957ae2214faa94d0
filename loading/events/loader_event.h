// Results travelling from the loading threads to the UI thread: an event
// code and, by kind, a byte block, a value with a text and a byte block, or
// one owned object. An event owns what it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "base/text/inline_buffer.h"

// The codes of the page loader's queue. The shell's UI queue carries codes
// of its own in the same event classes, so events hold a plain number.
enum LoaderEventCode : std::int32_t {
  kEventAuthenticationRequired = 0,  // data, empty
  kEventParsedDocument = 1,          // object: the parse-tree builder
  kEventPageSource = 2,              // data: the document's source text
  kEventSubResourceData = 3,         // text: resource id, content type, body
  kEventJumpToFragment = 4,          // data: fragment name, terminated
  kEventReenterCard = 5,             // data: fragment of the current URL, terminated
  kEventLoadingEnded = 6,            // data, empty
  kEventRequestInformation = 7,      // object: ResponseInfo of a request being started
  kEventResponseInformation = 8,     // object: ResponseInfo of a completed response
  kEventLoadFailed = 9,              // object: StatusInfo
  kEventConnected = 10,              // data, empty
  kEventConnectionFailed = 11,       // object: StatusInfo
  kEventLoaderNotice = 12,           // object; dispatched, never posted
  kEventStyleSheetText = 13,         // text: resource id, empty text, the style sheet
  kEventWmlScriptSource = 14,        // text: 0, script URL with fragment, source
  kEventCompiledWmlScript = 15,      // text: 0, script URL with fragment, compiled unit
  kEventParsingStarted = 16,         // data, empty
  kEventDocumentFailed = 17,         // data, empty
  kEventCookieReceived = 18,         // data: one Set-Cookie value, terminated
};

class LoaderEvent {
 public:
  explicit LoaderEvent(std::int32_t code) : code_(code) {}
  virtual ~LoaderEvent() = default;
  LoaderEvent(const LoaderEvent&) = delete;
  LoaderEvent& operator=(const LoaderEvent&) = delete;

  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
};

// A copy of a byte block. The bytes never change, so copies of an
// EventBytes share them: a page's source travels in the response facts and
// the source event as one block. A block whose storage cannot be allocated
// is held empty.
class EventBytes {
 public:
  EventBytes(const void* bytes, std::uint32_t length);
  // Holds `block`, `length` bytes long, without copying it.
  EventBytes(std::shared_ptr<const std::uint8_t[]> block, std::uint32_t length)
      : block_(length > 0 ? std::move(block) : nullptr), length_(block_ != nullptr ? length : 0) {}
  // An empty block reads as a zero byte.
  const std::uint8_t* Data() const { return block_ != nullptr ? block_.get() : &kEmpty; }
  std::uint32_t Length() const { return length_; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(Data()), length_}; }
  // Exchanges the blocks without copying one.
  void Swap(EventBytes& other) {
    block_.swap(other.block_);
    std::swap(length_, other.length_);
  }

 private:
  static constexpr std::uint8_t kEmpty = 0;

  std::shared_ptr<const std::uint8_t[]> block_;
  std::uint32_t length_ = 0;
};

class DataEvent : public LoaderEvent {
 public:
  DataEvent(std::int32_t code, const EventBytes& bytes) : LoaderEvent(code), bytes_(bytes) {}
  const std::uint8_t* Bytes() const { return bytes_.Data(); }
  std::uint32_t Length() const { return bytes_.Length(); }
  // Hands the block over, taking `other`'s in its place.
  void SwapBytes(EventBytes& other) { bytes_.Swap(other); }

 private:
  EventBytes bytes_;
};

class TextEvent : public LoaderEvent {
 public:
  static constexpr std::uint32_t kTextLimit = 0x100000;

  TextEvent(std::int32_t code, std::intptr_t value, const char* text, const void* bytes,
            std::uint32_t length)
      : LoaderEvent(code), value_(value), text_(text, kTextLimit), bytes_(bytes, length) {}
  std::intptr_t Value() const { return value_; }
  const char* Text() const { return text_.Data(); }
  const std::uint8_t* Bytes() const { return bytes_.Data(); }
  std::uint32_t Length() const { return bytes_.Length(); }

 private:
  std::intptr_t value_;
  InlineBuffer<char, 32> text_;
  EventBytes bytes_;
};

// Holds one object of any class; the consumer asks for it by the class it
// was posted with (the code says which), and anything left with the event is
// destroyed with it.
class ObjectEvent : public LoaderEvent {
 public:
  template <typename T>
  ObjectEvent(std::int32_t code, std::unique_ptr<T> object)
      : LoaderEvent(code),
        object_(object.release(), [](void* p) { delete static_cast<T*>(p); }),
        type_(&typeid(T)) {}

  // The object when it was posted as a T and is still here, else null.
  template <typename T>
  T* Get() const {
    return object_ && *type_ == typeid(T) ? static_cast<T*>(object_.get()) : nullptr;
  }
  // Takes the object over (null as for Get).
  template <typename T>
  std::unique_ptr<T> Take() {
    T* object = Get<T>();
    if (object != nullptr) object_.release();
    return std::unique_ptr<T>(object);
  }

 private:
  std::unique_ptr<void, void (*)(void*)> object_;
  const std::type_info* type_;
};
