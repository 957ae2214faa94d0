// No DRM agent on this machine; the ring tone is remembered, not rung.
#include "platform/services/content_services.h"

#include <mutex>

namespace {

std::mutex g_lock;
SNDFILEINFO g_ringtone{};

}  // namespace

HRESULT FileDrmStoreContent(LPCWSTR, LPCWSTR, void*, LPWSTR contentType, DWORD* contentTypeLength) {
  if (contentType && contentTypeLength && *contentTypeLength > 0) contentType[0] = 0;
  return HRESULT_FROM_WIN32_NOT_SUPPORTED;
}

HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* sound, BOOL) {
  if (sound == nullptr || sound->sstType != SND_SOUNDTYPE_FILE || event != SND_EVENT_RINGTONELINE1) return E_INVALIDARG;
  SNDFILEINFO copy = *sound;
  copy.szPathName[MAX_PATH - 1] = 0;
  copy.szDisplayName[MAX_PATH - 1] = 0;
  const DWORD attributes = GetFileAttributesW(copy.szPathName);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return HRESULT_FROM_WIN32_FILE_NOT_FOUND;
  std::lock_guard<std::mutex> hold(g_lock);
  g_ringtone = copy;
  return S_OK;
}

HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* sound) {
  if (sound == nullptr || event != SND_EVENT_RINGTONELINE1) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(g_lock);
  *sound = g_ringtone;
  return S_OK;
}
