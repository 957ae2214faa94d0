// Content the browser does not show itself is saved as a file: the Save
// File dialog proposes a name in the folder of its content type below
// "\My Documents" (and offers "Set file as Ringtone" for audio); the
// content is written there, an OMA DRM message first through the
// platform's DRM conversion (falling back to the message as received),
// and the result is told in a message box. The ring tone is set only
// after the file was written.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/downloads/save_file_dialog.h"

class DownloadManager : public SaveFileDialog {
 public:
  DownloadManager() = default;
  ~DownloadManager() override;

  // Saves the body. False when the user cancelled; true otherwise, also
  // when writing failed (the user has seen why). `moveByType` lets a
  // converted DRM message move to the folder of its protected content.
  bool Download(std::string_view contentType, std::string_view url, std::string_view suggestedName,
                const std::uint8_t* body, std::uint32_t length, bool moveByType, HWND owner);

  bool RingtoneChosen() const { return m_ringtoneChosen; }
  // What the last download told the user.
  const WideString& ResultText() const { return m_resultText; }

 protected:
  void OnAfterInit(HWND dialog) override;
  void OnDestroyDialog(HWND dialog) override;

 private:
  // The DRM message through the platform's conversion; false when the
  // conversion could not be made. `path` may move; `protectedType` names
  // the content.
  bool StoreDrmMessage(WideString& path, const std::uint8_t* body, std::uint32_t length, WideString& protectedType);

  bool m_offerRingtone = false;
  bool m_ringtoneChosen = false;
  HFONT m_font = nullptr;
  WideString m_resultText;
};
