// The DRM conversion and the ring tone answer "not supported" and leave the
// files alone, so the download falls back to storing the message as received.
#include <gtest/gtest.h>

#include "platform/services/content_services.h"
#include "platform/services/tests/service_test_support.h"
#include "testing/temp_device.h"

using namespace services_test;

namespace {

TEST(ContentServices, DrmConversionAndRingToneAnswerNotSupported) {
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

  SNDFILEINFO sound{};
  sound.sstType = SND_SOUNDTYPE_FILE;
  EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &sound, FALSE), HRESULT_FROM_WIN32_NOT_SUPPORTED);
}

}  // namespace
