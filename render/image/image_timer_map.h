// The program's animation timers: window timers without a window, found
// from their id. UI thread only.
#pragma once

#include <map>
#include <vector>

#include "platform/ui/ui_types.h"

class AnimatedImage;

class ImageTimerMap {
 public:
  struct Entry {
    AnimatedImage* image = nullptr;
    UINT elapse = 0;  // milliseconds the timer was set for
  };

  static ImageTimerMap& Instance();

  void Add(UINT_PTR id, AnimatedImage* image, UINT elapse) { m_entries[id] = Entry{image, elapse}; }
  // The image of the timer, removing its entry; null when there is none.
  AnimatedImage* Take(UINT_PTR id);
  // Removes every entry of the image and answers their ids.
  std::vector<UINT_PTR> RemoveAll(const AnimatedImage* image);
  // The running timers of the image.
  std::vector<std::pair<UINT_PTR, Entry>> EntriesOf(const AnimatedImage* image) const;
  std::size_t Size() const { return m_entries.size(); }

 private:
  std::map<UINT_PTR, Entry> m_entries;
};
