// What the page loader needs of the UI side of its window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class LoaderQuery;

class PageLoaderListener {
 public:
  virtual ~PageLoaderListener() = default;
  // Events were posted: make the UI thread drain the queue.
  virtual void Wake() = 0;
  // Answers the question (writes its answer) on the UI thread; returns when answered.
  virtual void Ask(LoaderQuery& query) = 0;
  // Whether a history entry carrying POST data may be sent again.
  virtual bool ConfirmResubmit() = 0;
  // The URL registered for a sub-resource request id.
  virtual std::optional<std::string> LookupResource(std::int32_t id) = 0;
};
