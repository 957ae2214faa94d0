// The three header texts every request shares, guarded by a lock of their
// own because blocks are built on the loading threads.
#pragma once

#include <string>

#include "base/text/inline_buffer.h"
#include "stack/sys/threads.h"

class SharedHeaderTexts {
 public:
  enum Which { kUserAgent, kAccept, kExtraHeaders, kCount };

  static SharedHeaderTexts& Instance();

  std::string Get(Which which);
  void Set(Which which, const char* text);

 private:
  SharedHeaderTexts();
  ~SharedHeaderTexts();

  Mutex mutex_{};
  InlineBuffer<char, 32> texts_[kCount];
};
