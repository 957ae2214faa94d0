#include "stack/log/stack_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/clock.h"
#include "stack/log/hidden_texts.h"
#include "stack/sys/byte_buffer.h"

namespace {

constexpr const char* kLevelNames[] = {"FATAL", "ERROR", "WARNING", "INFORMATION"};
constexpr const char* kVersionLine =
    "WAP Stack version: 2.6.71.1; X-Version-DateTime: DD?MM?YYYY?HH?MM?SS?ZZZ\n";

// Set once the process's log has been destroyed: late writers do nothing.
bool g_logDestroyed = false;

bool LevelPasses(int logLevel, int levelIndex) {
  return logLevel != 0 && levelIndex >= 0 && levelIndex <= 3 && logLevel >= levelIndex;
}

}  // namespace

StackLog::StackLog() { MutexInit(&m_lock); }

StackLog::~StackLog() {
  MutexLock(&m_lock);
  CloseLocked();
  m_hidden.clear();
  g_logDestroyed = true;
  MutexUnlock(&m_lock);
  MutexDestroy(&m_lock);
}

StackLog* GetStackLog() {
  static StackLog log;
  return g_logDestroyed ? nullptr : &log;
}

void StackLog::CloseLocked() {
  if (m_file != nullptr) std::fclose(m_file);
  m_file = nullptr;
}

bool StackLog::Open(const char* path, int level, std::uint32_t splitSize) {
  if (g_logDestroyed) return false;
  ScopedLock hold(&m_lock);
  if (level == 0) CloseLocked();
  if (path == nullptr || (path[0] == '\0' && level != 0) || std::strlen(path) > kMaxPath) return false;
  if (std::strcmp(path, m_path) != 0) {
    CloseLocked();
    m_size = -1;
  }
  m_level = level;
  m_split = splitSize;
  std::strcpy(m_path, path);
  return true;
}

bool StackLog::OpenFileLocked() {
  if (m_file != nullptr) return true;
  if (m_path[0] == '\0') return false;
  // The log holds addresses, URLs and page bytes: it is for its owner only,
  // also when an older file was left readable by others. A link in its
  // place is not written through, nor a pipe waited on.
  const int fd = open(m_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fchmod(fd, 0600) != 0 ||
      (m_file = fdopen(fd, "ab")) == nullptr) {
    close(fd);
    return false;
  }
  std::fputs(kVersionLine, m_file);
  std::fflush(m_file);
  if (fstat(fd, &info) != 0) {
    CloseLocked();
    return false;
  }
  m_size = info.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(info.st_size);
  return true;
}

void StackLog::RotateLocked() {
  if (m_path[0] == '\0' || m_file == nullptr || m_split == 0) return;
  const bool highBit = (m_split & 0x80000000U) != 0;
  if (!highBit && static_cast<std::uint32_t>(m_size) < m_split) return;
  if (highBit) m_split = 0x7FFFFFFF;
  CloseLocked();
  const std::string old = std::string(m_path) + ".1";
  std::remove(old.c_str());
  std::rename(m_path, old.c_str());
  m_size = -1;
}

void StackLog::Rotate() {
  if (g_logDestroyed) return;
  ScopedLock hold(&m_lock);
  RotateLocked();
}

void StackLog::WriteText(int levelIndex, const char* text, bool rotateFirst) {
  if (g_logDestroyed || text == nullptr) return;
  ScopedLock hold(&m_lock);
  if (!LevelPasses(m_level, levelIndex)) return;
  if (!OpenFileLocked()) return;
  if (rotateFirst) {
    RotateLocked();
    if (!OpenFileLocked()) return;
  }
  FILETIME utc;
  FILETIME local;
  SYSTEMTIME t;
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &t);
  ThreadId self;
  ThreadSelf(&self);
  char header[96];
  const int headerLength =
      std::snprintf(header, sizeof header, "\n%02d/%02d/%04d %02d:%02d:%02d.%03d\t%s (Thread-ID: %u)\n",
                    t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                    kLevelNames[levelIndex], static_cast<unsigned>(self.id));
  const std::size_t textLength = std::strlen(text);
  std::fwrite(header, 1, static_cast<std::size_t>(headerLength), m_file);
  std::fwrite(text, 1, textLength, m_file);
  std::fflush(m_file);
  if (m_size >= 0) m_size += headerLength + static_cast<std::int32_t>(textLength);
}

void StackLog::Write(const LogRecord& record, bool rotateFirst) {
  if (record.GetText() == nullptr || !Passes(record.Level())) return;
  WriteText(record.Level(), record.GetText(), rotateFirst);
}

bool StackLog::Passes(int levelIndex) const {
  if (g_logDestroyed) return false;
  ScopedLock hold(&m_lock);
  return LevelPasses(m_level, levelIndex);
}

int StackLog::Level() const {
  ScopedLock hold(&m_lock);
  return m_level;
}

void StackLog::Hide(std::uint32_t client, std::shared_ptr<const HiddenTexts> texts) {
  if (g_logDestroyed) return;
  ScopedLock hold(&m_lock);
  if (texts != nullptr && m_level != 0) {
    m_hidden[client] = std::move(texts);
  } else {
    m_hidden.erase(client);
  }
}

void StackLog::ForgetHiddenWhenOff() {
  if (g_logDestroyed) return;
  ScopedLock hold(&m_lock);
  if (m_level == 0) m_hidden.clear();
}

std::vector<std::shared_ptr<const HiddenTexts>> StackLog::Hidden() const {
  std::vector<std::shared_ptr<const HiddenTexts>> hidden;
  if (g_logDestroyed) return hidden;
  ScopedLock hold(&m_lock);
  for (const auto& [client, texts] : m_hidden) hidden.push_back(texts);
  return hidden;
}

LogRecord::LogRecord(int levelIndex) : m_level(levelIndex) {
  StackLog* log = GetStackLog();
  if (log == nullptr || !log->Passes(levelIndex)) return;
  m_buffer = static_cast<char*>(std::malloc(1024));
  if (m_buffer == nullptr) return;
  m_buffer[0] = '\0';
  m_cursor = m_buffer;
  m_room = 1023;
}

LogRecord::LogRecord(int levelIndex, const char* text) : LogRecord(levelIndex) { Text(text); }

LogRecord::LogRecord(int levelIndex, const char* sourceFile, int line, const char* text)
    : LogRecord(levelIndex) {
  if (m_buffer == nullptr) return;
  const char* name = std::strrchr(sourceFile, '/');
  Text(name != nullptr ? name + 1 : sourceFile).Char(' ').Number(line).Char(' ').Text(text);
}

LogRecord::~LogRecord() { std::free(m_buffer); }

void LogRecord::Append(const char* data, std::size_t length) {
  if (m_buffer == nullptr || length == 0) return;
  if (length > static_cast<std::size_t>(m_room)) {
    const std::size_t used = static_cast<std::size_t>(m_cursor - m_buffer);
    const std::size_t grow = (length / 1024 + 1) * 1024;
    const std::size_t total = used + static_cast<std::size_t>(m_room) + grow + 1;
    auto* bigger = static_cast<char*>(std::realloc(m_buffer, total));
    if (bigger == nullptr) return;  // the record keeps what it has
    m_buffer = bigger;
    m_cursor = m_buffer + used;
    m_room += static_cast<std::int32_t>(grow);
  }
  std::memcpy(m_cursor, data, length);
  m_cursor += length;
  m_room -= static_cast<std::int32_t>(length);
  *m_cursor = '\0';
}

void LogRecord::Printf(const char* format, ...) {
  if (m_buffer == nullptr) return;
  char text[64];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length > 0) Append(text, static_cast<std::size_t>(length) < sizeof text ? length : sizeof text - 1);
}

LogRecord& LogRecord::Text(const char* text) {
  if (m_buffer == nullptr || text == nullptr) return *this;
  switch (m_mode) {
    case 0:
      m_mode = 1;
      return Dump(text, static_cast<std::size_t>(m_width));
    case 2:
      m_mode = 1;
      Append(text, static_cast<std::size_t>(m_width));
      return *this;
    default:
      Append(text, strnlen(text, kMaxWidth));
      return *this;
  }
}

LogRecord& LogRecord::Char(char c) {
  Append(&c, 1);
  return *this;
}

LogRecord& LogRecord::Number(int value) {
  Printf("%d", value);
  return *this;
}
LogRecord& LogRecord::Number(unsigned value) {
  Printf("%u", value);
  return *this;
}
LogRecord& LogRecord::Number(long value) {
  Printf("%ld", value);
  return *this;
}
LogRecord& LogRecord::Number(unsigned long value) {
  Printf("%lu", value);
  return *this;
}
LogRecord& LogRecord::Number(double value) {
  Printf("%e", value);
  return *this;
}

LogRecord& LogRecord::SetHexDump(int count) {
  m_mode = 0;
  m_width = count < 0 ? 0 : (count > kMaxWidth ? kMaxWidth : count);
  return *this;
}

LogRecord& LogRecord::SetRaw(int count) {
  m_mode = 2;
  m_width = count < 0 ? 0 : (count > kMaxWidth ? kMaxWidth : count);
  return *this;
}

LogRecord& LogRecord::Dump(const void* data, std::size_t count) {
  // A dump made here is the one SetHexDump announced: the text after it is
  // text again, never as many bytes read past its end.
  m_mode = 1;
  if (m_buffer == nullptr || data == nullptr) return *this;
  if (count > static_cast<std::size_t>(kMaxWidth)) count = kMaxWidth;
  const auto* bytes = static_cast<const unsigned char*>(data);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t offset = 0; offset < count; offset += 16) {
    char line[80];
    std::memset(line, ' ', sizeof line);
    std::snprintf(line, sizeof line, "%08X", static_cast<unsigned>(offset));
    line[8] = ' ';
    const std::size_t n = count - offset < 16 ? count - offset : 16;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char b = bytes[offset + i];
      line[10 + i * 3] = kHex[b >> 4];
      line[11 + i * 3] = kHex[b & 15];
      line[60 + i] = (std::isalnum(b) || std::ispunct(b) || b == ' ') && b < 0x80 ? static_cast<char>(b) : '.';
    }
    Append(line, 60 + n);
    Append("\n", 1);
  }
  return *this;
}

LogRecord& LogRecord::Dump(const ByteBuffer& buffer) {
  std::uint32_t size = 0;
  const std::uint8_t* data = buffer.Data(&size);
  return Dump(data, size);
}
