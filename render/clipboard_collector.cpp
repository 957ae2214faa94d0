/*
 * Gathers text in a string and puts it on the clipboard. Begin opens and empties the clipboard,
 * AddText and LineBreak build the text, and Finish delivers it and closes the clipboard; when
 * opening failed, the calls in between do nothing and Finish answers false.
 */
#include "render/clipboard_collector.h"

#include <cstring>

#include "platform/ui/clipboard.h"

ClipboardCollector& ClipboardCollector::Instance() {
  static ClipboardCollector collector;
  return collector;
}

void ClipboardCollector::Begin(POINT, POINT) {
  m_text.clear();
  m_pendingBreak = false;
  m_open = OpenClipboard(nullptr) != FALSE;
  if (m_open) EmptyClipboard();
}

void ClipboardCollector::AddText(WideStringView text) {
  if (!m_open) return;
  if (m_pendingBreak) LineBreak();
  m_text.append(text);
}

void ClipboardCollector::LineBreak() {
  if (!m_open) return;
  // A first break only waits; the next text or break writes it. One break or two before a text
  // thus give one line end, three give two.
  if (m_pendingBreak) {
    m_pendingBreak = false;
    m_text.append(u"\r\n");
  } else {
    m_pendingBreak = true;
  }
}

bool ClipboardCollector::Finish() {
  if (!m_open) return false;
  m_open = false;
  std::size_t first = 0;
  std::size_t last = m_text.size();
  while (first < last && platform::IsCntrl16(m_text[first])) ++first;
  while (last > first && platform::IsCntrl16(m_text[last - 1])) --last;
  bool delivered = true;
  if (first < last) {
    const std::size_t count = last - first;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (count + 1) * sizeof(char16_t));
    void* bytes = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (bytes != nullptr) {
      std::memcpy(bytes, m_text.data() + first, count * sizeof(char16_t));
      static_cast<char16_t*>(bytes)[count] = 0;
      GlobalUnlock(memory);
    }
    // On success the system owns the memory, so it is freed here only when locking it or handing
    // it over failed.
    if (bytes == nullptr || SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      if (memory != nullptr) GlobalFree(memory);
      delivered = false;
    }
  }
  m_text = WideString();
  m_pendingBreak = false;
  // CloseClipboard stands first so that it runs even when delivery failed.
  return CloseClipboard() != FALSE && delivered;
}
