// No DRM agent and no ring tones on this machine.
#include "platform/services/content_services.h"

HRESULT FileDrmStoreContent(LPCWSTR, LPCWSTR, void*, LPWSTR contentType, DWORD* contentTypeLength) {
  if (contentType && contentTypeLength && *contentTypeLength > 0) contentType[0] = 0;
  return HRESULT_FROM_WIN32_NOT_SUPPORTED;
}

HRESULT SndSetSound(SND_EVENT, const SNDFILEINFO*, BOOL) { return HRESULT_FROM_WIN32_NOT_SUPPORTED; }
