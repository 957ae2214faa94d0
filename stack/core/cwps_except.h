// The stack's exception: a log record thrown by a layer and written to the
// log by the thread that catches it. It never leaves the stack.
#pragma once

#include <string>
#include <utility>

#include "stack/log/stack_log.h"

class CWpsExcept {
 public:
  CWpsExcept(int levelIndex, std::string text) : m_level(levelIndex), m_text(std::move(text)) {}
  // Takes the text the record has composed (none when its level is filtered out).
  explicit CWpsExcept(const LogRecord& record)
      : m_level(record.Level()), m_text(record.GetText() != nullptr ? record.GetText() : "") {}

  void WriteToLog() const {
    if (StackLog* log = GetStackLog(); log != nullptr && !m_text.empty()) log->WriteText(m_level, m_text.c_str(), false);
  }
  int Level() const { return m_level; }
  const std::string& Text() const { return m_text; }

 private:
  int m_level;
  std::string m_text;
};
