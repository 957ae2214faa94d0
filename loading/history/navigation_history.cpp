/*
 * Keeps owned copies oldest first, with current_ as an index from the front: Push cuts off what
 * follows it and appends, while stepping and moving only shift it.
 */
#include "loading/history/navigation_history.h"

#include <new>

void NavigationHistory::Push(PageRequest& request) {
  if (request.InHistory() || (request.PageFlags() & PageRequest::kPageFlagNoHistory) != 0) return;
  // Assigned rather than copy-constructed: a copy would be a fresh GET,
  // while going back repeats the request as it was made.
  std::unique_ptr<PageRequest> entry(new (std::nothrow) PageRequest());
  if (!entry) return;
  request.SetInHistory(true);
  *entry = request;
  // With 5 entries and current_ at 1, entries 2 to 4 go and the new one lands at index 2.
  if (!entries_.empty()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(current_ + 1), entries_.end());
  if (entries_.size() >= kMaxEntries) entries_.pop_front();
  try {
    entries_.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    // The forward part is already gone here, so current_ is put on the last entry left.
    request.SetInHistory(false);
    if (!entries_.empty()) current_ = entries_.size() - 1;
    return;
  }
  current_ = entries_.size() - 1;
}

PageRequest* NavigationHistory::Current() {
  return entries_.empty() ? nullptr : entries_[current_].get();
}

bool NavigationHistory::CanGoBack() const { return !entries_.empty() && current_ > 0; }

bool NavigationHistory::CanGoForward() const {
  return !entries_.empty() && current_ + 1 < entries_.size();
}

void NavigationHistory::StepBack() {
  if (CanGoBack()) --current_;
}

void NavigationHistory::StepForward() {
  if (CanGoForward()) ++current_;
}

std::int32_t NavigationHistory::Move(std::int32_t index) {
  if (entries_.empty() || index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return 0;
  // With 5 entries and current_ at 1, behind is 3; index 1 then sets current_ to 3 and gives 2,
  // two entries newer.
  std::int32_t behind = static_cast<std::int32_t>(entries_.size() - 1 - current_);
  current_ = entries_.size() - 1 - static_cast<std::size_t>(index);
  return behind - index;
}

void NavigationHistory::ClearExceptCurrent() {
  if (entries_.empty()) return;
  // Taken out first, since clear would destroy it.
  std::unique_ptr<PageRequest> kept = std::move(entries_[current_]);
  entries_.clear();
  entries_.push_back(std::move(kept));
  current_ = 0;
}
