// The exception the gateway layers throw inside a receive or timer thread; it
// carries the log record that reports the fault and never leaves the thread.
#pragma once

#include <memory>

#include "stack/log/stack_log.h"

class CWpsExcept {
 public:
  CWpsExcept(int level, const char* sourceFile, int line, const char* text)
      : m_record(std::make_shared<LogRecord>(level, sourceFile, line, text)) {}

  int Level() const { return m_record->Level(); }
  void WriteToLog() const {
    if (StackLog* log = GetStackLog()) log->Write(*m_record);
  }

 private:
  std::shared_ptr<LogRecord> m_record;
};
