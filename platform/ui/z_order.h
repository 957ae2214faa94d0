// Inside the platform layer: the windows of one level of the window tree
// (a window's children, or the top-level windows) in z-order, topmost
// first. Each window keeps its place as a key (Window::zKey), so that
// putting one on top, taking one out, finding its neighbours or comparing
// two costs no walk of the others: a page may hold tens of thousands of
// controls. Use with WindowLock held.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ui/windows.h"

namespace platform {

class Window;

class ZOrder {
  using Places = std::map<std::int64_t, HWND>;

 public:
  // Walks the windows as handles, in the order of the underlying places.
  template <typename Place>
  class Iterator {
   public:
    explicit Iterator(Place at) : m_at(at) {}
    HWND operator*() const { return m_at->second; }
    Iterator& operator++() {
      ++m_at;
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_at == other.m_at; }
    bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

   private:
    Place m_at;
  };

  // Topmost first; the reverse from the bottom up.
  Iterator<Places::const_iterator> begin() const { return Iterator(m_places.begin()); }
  Iterator<Places::const_iterator> end() const { return Iterator(m_places.end()); }
  Iterator<Places::const_reverse_iterator> rbegin() const { return Iterator(m_places.rbegin()); }
  Iterator<Places::const_reverse_iterator> rend() const { return Iterator(m_places.rend()); }
  bool empty() const { return m_places.empty(); }
  std::size_t size() const { return m_places.size(); }

  // Null when there is none.
  HWND Top() const;
  HWND Bottom() const;
  HWND Above(const Window& window) const;
  HWND Below(const Window& window) const;
  bool Contains(const Window& window) const;

  void PushTop(Window& window);
  void PushBottom(Window& window);
  // Just below `above`, which is in this level.
  void PlaceBelow(Window& window, const Window& above);
  void Remove(const Window& window);

  // The windows topmost first, kept apart from later changes.
  std::vector<HWND> Windows() const;

 private:
  // Renumbers the places with room between neighbours again.
  void Spread();

  Places m_places;
};

}  // namespace platform
