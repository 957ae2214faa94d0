// The handset's content services that have no counterpart on this machine:
// turning an OMA DRM forward-lock message into its protected stored file, and
// making a file the ring tone. Both answer "not supported" and touch no file,
// so the caller takes its own fallback path (the message is stored as
// received; no ring tone is set).
#pragma once

#include "platform/gdi/imaging.h"  // HRESULT values
#include "platform/sys/files.h"
#include "platform/sys/win_types.h"

constexpr HRESULT HRESULT_FROM_WIN32_NOT_SUPPORTED = HRESULT(0x80070000u | ERROR_NOT_SUPPORTED);

// Reads the wrapped message at `inputFile`, creates the protected file at
// `destinationFile` and names the protected content's type.
HRESULT FileDrmStoreContent(LPCWSTR inputFile, LPCWSTR destinationFile, void* reserved, LPWSTR contentType,
                            DWORD* contentTypeLength);

enum SND_EVENT { SND_EVENT_RINGTONELINE1 = 1 };
enum SND_SOUNDTYPE { SND_SOUNDTYPE_FILE = 1 };

struct SNDFILEINFO {
  WCHAR szPathName[MAX_PATH];
  WCHAR szDisplayName[MAX_PATH];
  SND_SOUNDTYPE sstType;
};

HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* sound, BOOL suppressUI);
