// The back/forward list of one browser window: copies of the page requests
// that were shown, oldest first, with a current position.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "loading/request/page_request.h"

class NavigationHistory {
 public:
  static constexpr std::size_t kMaxEntries = 30;

  NavigationHistory() = default;
  NavigationHistory(const NavigationHistory&) = delete;
  NavigationHistory& operator=(const NavigationHistory&) = delete;

  // Records a full copy (POST body included) after the current entry,
  // dropping the forward part, and marks `request` as recorded. A request
  // already recorded or flagged to stay out of the list is skipped.
  void Push(PageRequest& request);
  // Null when the list is empty.
  PageRequest* Current();
  bool CanGoBack() const;
  bool CanGoForward() const;
  void StepBack();
  void StepForward();
  // Moves to the entry `index` places before the newest (0 = newest) and
  // answers the distance moved, positive towards newer entries; 0 when
  // nothing moved or the index is outside the list.
  std::int32_t Move(std::int32_t index);
  // Drops every entry but the current one, which stays current: nothing is
  // left to go back or forward to.
  void ClearExceptCurrent();

  std::size_t Size() const { return entries_.size(); }

 private:
  std::deque<std::unique_ptr<PageRequest>> entries_;
  std::size_t current_ = 0;
};
