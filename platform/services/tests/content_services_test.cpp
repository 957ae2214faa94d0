// The DRM conversion answers "not supported" and leaves the files alone, so
// the download falls back to storing the message as received; the ring
// tone takes only a file that exists, and is kept.
#include <gtest/gtest.h>

#include "platform/services/content_services.h"
#include "platform/services/tests/service_test_support.h"
#include "testing/temp_device.h"

using namespace services_test;

namespace {

TEST(ContentServices, DrmConversionAnswersNotSupported) {
  TempDevice device;
  device.WriteHost("song.mp3.tmp", "Content-type: application/vnd.oma.drm.message\r\n\r\nbody");
  WCHAR type[512] = u"stale";
  DWORD length = 512;
  HRESULT result = FileDrmStoreContent(u"\\song.mp3.tmp", u"\\song.mp3", nullptr, type, &length);
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(result, HRESULT_FROM_WIN32_NOT_SUPPORTED);
  EXPECT_EQ(type[0], 0);
  EXPECT_TRUE(std::filesystem::exists(device.Host("song.mp3.tmp")));  // the caller deletes it
  EXPECT_FALSE(std::filesystem::exists(device.Host("song.mp3")));
}

TEST(ContentServices, RingToneTakesAFileThatExists) {
  TempDevice device;
  device.WriteHost("My Documents/My Music/tone.amr", "#!AMR\n");
  SNDFILEINFO sound{};
  sound.sstType = SND_SOUNDTYPE_FILE;
  std::u16string path = u"\\My Documents\\My Music\\missing.amr";
  path.copy(sound.szPathName, path.size());
  EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &sound, FALSE), HRESULT_FROM_WIN32_FILE_NOT_FOUND);
  EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, nullptr, FALSE), E_INVALIDARG);

  path = u"\\My Documents\\My Music\\tone.amr";
  std::fill(std::begin(sound.szPathName), std::end(sound.szPathName), 0);
  path.copy(sound.szPathName, path.size());
  EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &sound, FALSE), S_OK);
  SNDFILEINFO now{};
  EXPECT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &now), S_OK);
  EXPECT_EQ(std::u16string(now.szPathName), path);
  EXPECT_EQ(now.sstType, SND_SOUNDTYPE_FILE);
}

}  // namespace
