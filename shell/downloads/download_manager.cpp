#include "shell/downloads/download_manager.h"

#include <array>
#include <string>

#include "base/text/text_conversion.h"
#include "platform/services/content_services.h"
#include "platform/sys/files.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/resource_text.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/downloads/download_files.h"
#include "shell/downloads/download_paths.h"

namespace {

constexpr UINT kQuestionText = 1200;
constexpr UINT kCaptionText = 1201;
constexpr UINT kStoredText = 1202;
constexpr UINT kFailedText = 1203;
constexpr UINT kResultCaption = 34;
constexpr int kTextFontHeight = 16;
constexpr std::string_view kDrmHeader = "Content-type: application/vnd.oma.drm.message\r\n\r\n";
constexpr DWORD kProtectedTypeCapacity = 512;

bool StartsWith(WideStringView text, WideStringView prefix) { return text.substr(0, prefix.size()) == prefix; }

// A folder path without its closing backslash, as folders are created.
WideString WithoutClosingSlash(WideStringView folder) {
  return WideString(folder.size() > 1 && folder.back() == u'\\' ? folder.substr(0, folder.size() - 1) : folder);
}

// The folder for the type, made when missing; "\My Documents\" when it
// cannot be made (then the write reports the failure).
WideString PrepareFolder(std::string_view contentType) {
  const WideString folder = DownloadFolder(contentType);
  if (CreateDirectoryPath(WithoutClosingSlash(folder))) return folder;
  return kDefaultFolder;
}

bool SetRingtone(const WideString& path) {
  SNDFILEINFO sound{};
  path.copy(sound.szPathName, std::min<std::size_t>(path.size(), MAX_PATH - 1));
  sound.sstType = SND_SOUNDTYPE_FILE;
  return SUCCEEDED(SndSetSound(SND_EVENT_RINGTONELINE1, &sound, FALSE));
}

}  // namespace

DownloadManager::~DownloadManager() {
  if (m_font != nullptr) DeleteObject(m_font);
}

bool DownloadManager::Download(std::string_view contentType, std::string_view url, std::string_view suggestedName,
                               const std::uint8_t* body, std::uint32_t length, bool moveByType, HWND owner) {
  const WideString folder = PrepareFolder(contentType);
  const WideString name = ProposedFileName(suggestedName, url);
  SetPath(folder + name);
  SetText(FillResourceText(kQuestionText, {name}));
  SetCaption(ResourceText(kCaptionText));
  const bool audio = contentType.substr(0, 6) == "audio/";
  m_offerRingtone = audio;
  m_ringtoneChosen = false;
  m_resultText.clear();
  if (Run() != IDOK) return false;

  WideString path = Path();
  const bool ringtone = audio && m_ringtoneChosen;
  bool converted = false;
  WideString protectedType;
  if (IsDrmMessage(contentType)) converted = StoreDrmMessage(path, body, length, protectedType);

  bool written = converted;
  DWORD error = 0;
  if (!converted) {
    written = WriteWholeFile(path, body, length);
    error = GetLastError();
  }
  if (converted && moveByType) {
    const char16_t* media = MediaFolder(WideToNarrow(protectedType, 0));
    if (media == nullptr && protectedType.find(u"audio/") != WideString::npos) media = kMusicFolder;
    if (media != nullptr && CreateDirectoryPath(WithoutClosingSlash(media))) {
      const PathParts parts = SplitPath(path);
      const WideString moved = MoveToFreeName(path, media, parts.base, parts.extension);
      if (!moved.empty()) path = moved;
    }
  }

  if (written) {
    m_resultText = FillResourceText(kStoredText, {path});
  } else {
    const std::string code = std::to_string(error);
    m_resultText = FillResourceText(kFailedText, {path, WideString(code.begin(), code.end())});
  }
  // A ring tone needs the file it names.
  if (ringtone && written) SetRingtone(path);
  const WideString caption = ResourceText(kResultCaption);
  MessageBoxW(owner, m_resultText.c_str(), caption.c_str(), MB_OK);
  return true;
}

bool DownloadManager::StoreDrmMessage(WideString& path, const std::uint8_t* body, std::uint32_t length,
                                      WideString& protectedType) {
  const WideString temporary = CreateTemporaryFile(path);
  if (temporary.empty()) return false;
  std::string wrapped(kDrmHeader);
  wrapped.append(reinterpret_cast<const char*>(body), length);
  std::array<char16_t, kProtectedTypeCapacity> type{};
  DWORD typeLength = kProtectedTypeCapacity;
  const bool stored = WriteWholeFile(temporary, wrapped.data(), wrapped.size()) &&
                      SUCCEEDED(FileDrmStoreContent(temporary.c_str(), path.c_str(), nullptr, type.data(), &typeLength));
  // The wrapped copy is of no use once the conversion is over, or failed.
  DeleteFileW(temporary.c_str());
  if (!stored) return false;
  protectedType = type.data();
  if (StartsWith(protectedType, u"audio/mpeg")) {
    PathParts parts = SplitPath(path);
    if (parts.extension == u".mp3") parts.extension = u".mp3d";
    const WideString moved = MoveToFreeName(path, parts.folder, parts.base, parts.extension);
    if (!moved.empty()) path = moved;
  }
  return true;
}

void DownloadManager::OnAfterInit(HWND dialog) {
  if (m_font != nullptr) DeleteObject(m_font);
  m_font = SetDlgItemFont(dialog, kTextId, kTextFontHeight);
  if (m_offerRingtone) ShowWindow(GetDlgItem(dialog, kRingtoneId), SW_SHOW);
}

void DownloadManager::OnDestroyDialog(HWND dialog) {
  m_ringtoneChosen = IsDlgButtonChecked(dialog, kRingtoneId) == BST_CHECKED;
  if (m_font != nullptr) DeleteObject(m_font);
  m_font = nullptr;
}
