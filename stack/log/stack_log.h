// The stack's diagnostic log: one text file with a version line at every
// opening, records at four levels, and rotation to "<path>.1".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "stack/sys/threads.h"

class ByteBuffer;
class HiddenTexts;

// Record levels; a record passes when the log's level (1 to 4) is at least its index.
enum LogLevelIndex : int {
  kLogFatal = 0,
  kLogError = 1,
  kLogWarning = 2,
  kLogInformation = 3,
};

class LogRecord;

class StackLog {
 public:
  static constexpr std::size_t kMaxPath = 258;

  StackLog();
  ~StackLog();
  StackLog(const StackLog&) = delete;
  StackLog& operator=(const StackLog&) = delete;

  // Stores the settings; the file opens with the first record. Level 0 closes
  // the file. Answers false for a missing, too long, or (with a level) empty path.
  bool Open(const char* path, int level, std::uint32_t splitSize);
  void Rotate();
  void WriteText(int levelIndex, const char* text, bool rotateFirst);
  void Write(const LogRecord& record, bool rotateFirst = false);

  // Whether a record of this level index would be written.
  bool Passes(int levelIndex) const;
  int Level() const;

  // Replaces the texts `client` hides from the log (none: forgets them).
  // They are kept only while the log is on: while it is off nothing is kept.
  void Hide(std::uint32_t client, std::shared_ptr<const HiddenTexts> texts);
  // Forgets every client's texts unless the log is on.
  void ForgetHiddenWhenOff();
  // Every client's hidden texts as they stand.
  std::vector<std::shared_ptr<const HiddenTexts>> Hidden() const;

 private:
  bool OpenFileLocked();
  void RotateLocked();
  void CloseLocked();

  std::FILE* m_file = nullptr;
  mutable Mutex m_lock;
  int m_level = 0;
  std::uint32_t m_split = 0;
  char m_path[kMaxPath + 1] = {};
  std::int32_t m_size = -1;
  std::map<std::uint32_t, std::shared_ptr<const HiddenTexts>> m_hidden;
};

// The process's log, made on first use; null once it has been destroyed at exit.
StackLog* GetStackLog();

// Composes one record. A record whose level the log does not pass holds no
// buffer from its construction on, so every append costs nothing.
class LogRecord {
 public:
  static constexpr int kMaxWidth = 20480;

  explicit LogRecord(int levelIndex);
  LogRecord(int levelIndex, const char* text);
  LogRecord(int levelIndex, const char* sourceFile, int line, const char* text);
  ~LogRecord();
  LogRecord(const LogRecord&) = delete;
  LogRecord& operator=(const LogRecord&) = delete;

  // Text in the current mode: plain (at most 20480 characters), raw (exactly
  // the set width, then plain again) or a hexadecimal dump of the set width.
  LogRecord& Text(const char* text);
  LogRecord& Char(char c);
  LogRecord& Number(int value);
  LogRecord& Number(unsigned value);
  LogRecord& Number(long value);
  LogRecord& Number(unsigned long value);
  LogRecord& Number(double value);
  LogRecord& SetHexDump(int count);
  LogRecord& SetRaw(int count);
  LogRecord& Dump(const void* data, std::size_t count);
  LogRecord& Dump(const ByteBuffer& buffer);

  LogRecord& operator<<(const char* text) { return Text(text); }
  LogRecord& operator<<(char c) { return Char(c); }
  LogRecord& operator<<(int value) { return Number(value); }
  LogRecord& operator<<(unsigned value) { return Number(value); }
  LogRecord& operator<<(long value) { return Number(value); }
  LogRecord& operator<<(unsigned long value) { return Number(value); }
  LogRecord& operator<<(double value) { return Number(value); }

  bool Active() const { return m_buffer != nullptr; }
  const char* GetText() const { return m_buffer; }
  int Level() const { return m_level; }

 private:
  void Append(const char* data, std::size_t length);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  char* m_cursor = nullptr;
  std::int32_t m_room = 0;
  char* m_buffer = nullptr;
  std::int32_t m_width = 0;
  std::int32_t m_mode = 1;
  std::int32_t m_level;
};
