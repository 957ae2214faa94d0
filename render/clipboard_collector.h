// Puts the selected text of a page on the clipboard as Unicode text: the
// boxes feed it their selected characters and the line breaks between
// blocks; a break is written only when more text follows it (or a second
// break follows at once), and control characters at both ends are left
// out. One program-wide instance; UI thread only, not reentrant.
#pragma once

#include "render/text_sink.h"

class ClipboardCollector : public TextSink {
 public:
  static ClipboardCollector& Instance();

  // Opens and empties the clipboard. When it cannot be opened, nothing is
  // collected and Finish reports the failure.
  void Begin(POINT anchor, POINT end) override;
  // Sets the text (when any is left after the trim) and closes the clipboard.
  bool Finish() override;
  void AddText(WideStringView text) override;
  void LineBreak() override;
  bool HasText() const override { return !m_text.empty(); }

 private:
  ClipboardCollector() = default;

  WideString m_text;
  bool m_pendingBreak = false;
  bool m_open = false;
};
