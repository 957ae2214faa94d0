// The push handler of mx-push: one JSON object per line on an output stream
// for every SI presented, every SL and every loading error. Addresses are
// printed, never opened.
#pragma once

#include <cstdio>
#include <string>

#include "shell/push/push_handler.h"

class PushPrinter : public PushHandler {
 public:
  explicit PushPrinter(std::FILE* out) : m_out(out) {}

  void OnServiceIndication(const SiDocument& document) override;
  void OnServiceLoading(const SlDocument& document) override;
  void OnError(int stringId) override;

  unsigned Printed() const { return m_printed; }

 private:
  void Print(const std::string& line);

  std::FILE* m_out;
  unsigned m_printed = 0;
};

// `text` as a JSON string literal: quotes, backslashes and every control
// character escaped, so a pushed text can never end the line or the object.
std::string JsonString(const std::string& text);
