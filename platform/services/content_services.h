// The handset's content services: turning an OMA DRM forward-lock message
// into its protected stored file, which has no counterpart on this machine
// (it answers "not supported" and touches no file, so the caller stores the
// message as received), and the ring tone, which is kept for this process
// only (there is no phone to ring).
#pragma once

#include "platform/gdi/imaging.h"  // HRESULT values
#include "platform/sys/files.h"
#include "platform/sys/win_types.h"

constexpr HRESULT HRESULT_FROM_WIN32_NOT_SUPPORTED = HRESULT(0x80070000u | ERROR_NOT_SUPPORTED);
constexpr HRESULT HRESULT_FROM_WIN32_FILE_NOT_FOUND = HRESULT(0x80070000u | ERROR_FILE_NOT_FOUND);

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

// Makes the file (a device path) the event's sound. Fails with
// HRESULT_FROM_WIN32_FILE_NOT_FOUND when there is no such file, and
// with E_INVALIDARG for no sound or a type other than a file.
HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* sound, BOOL suppressUI);
// The event's sound; an empty path while none was set.
HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* sound);
