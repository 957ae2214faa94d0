// The push handler of mx-push: one JSON object per line on the standard
// output for every SI presented, every SL, every loading error and every push
// that could not be read. Addresses are printed, never opened. Lines come
// from the client's thread and the bearer's, one whole line at a time, each
// written out at once.
#pragma once

#include <mutex>
#include <string>

#include "shell/push/push_handler.h"

class PushPrinter : public PushHandler {
 public:
  // Prints at most `limit` lines (0: no limit), however the threads meet.
  explicit PushPrinter(unsigned limit = 0) : m_limit(limit) {}

  void OnServiceIndication(const SiDocument& document) override;
  void OnServiceLoading(const SlDocument& document) override;
  void OnError(int stringId) override;
  void OnUnreadable(const std::string& reason) override;

  unsigned Printed() const;

 private:
  void Print(const std::string& line);

  unsigned m_limit;
  mutable std::mutex m_lock;
  unsigned m_printed = 0;
};

// `text` as a JSON string literal: quotes, backslashes and every control
// character escaped, so a pushed text can never end the line or the object.
std::string JsonString(const std::string& text);
