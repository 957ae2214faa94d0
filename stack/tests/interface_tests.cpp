// The wps_ functions' argument checks, the handle registry and the objects behind it.
#include <gtest/gtest.h>

#include <string>

#include "stack/core/callbacks.h"
#include "stack/core/handle_registry.h"
#include "stack/core/ptr_set.h"
#include "stack/wps.h"
#include "testing/case_names.h"

namespace {

struct ModeCase {
  int mode;
  unsigned code;
  bool hasStack;
};

class OpenModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OpenModeTest, OpensOrRefuses) {
  hwps handle = reinterpret_cast<hwps>(1);
  EXPECT_EQ(wps_open(&handle, 7, GetParam().mode), GetParam().code);
  if (GetParam().code != 0) {
    EXPECT_EQ(handle, nullptr);
    return;
  }
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->stack != nullptr, GetParam().hasStack);
  EXPECT_EQ(wps_close(handle), 0u);
  EXPECT_EQ(wps_close(handle), kWpsNotRegistered);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenModeTest,
                         ::testing::Values(ModeCase{2, kWpsNoObject, false}, ModeCase{3, kWpsNoObject, false},
                                           ModeCase{5, kWpsNoObject, false}, ModeCase{-1, kWpsNoObject, false},
                                           ModeCase{10, 0, true}, ModeCase{11, 0, true}),
                         [](const auto& info) { return CaseName("mode", info.param.mode); });

TEST(Interface, NullArgumentsAreNamedByPosition) {
  EXPECT_EQ(wps_open(nullptr, 0, 10), 1u);
  hwps handle = nullptr;
  ASSERT_EQ(wps_open(&handle, 0, 10), 0u);
  hses session = nullptr;
  ASSERT_EQ(wps_connect(&session, handle, nullptr, 0, nullptr), 0u);
  hreq request = nullptr;
  EXPECT_EQ(wps_get(nullptr, session, "http://a/", nullptr), 1u);
  EXPECT_EQ(wps_get(&request, nullptr, "http://a/", nullptr), 2u);
  EXPECT_EQ(wps_get(&request, session, nullptr, nullptr), 3u);
  EXPECT_EQ(wps_get(&request, session, "ftp://a/", nullptr), 3u);
  EXPECT_EQ(wps_get(&request, session, "http://a:0/", nullptr), 3u);
  EXPECT_EQ(wps_get(&request, session, "http://a\\@b/", nullptr), 3u);
  EXPECT_EQ(wps_get_prm(handle, kWpsLayerHttp, 3, nullptr), 3u);
  EXPECT_EQ(wps_get_prm(nullptr, kWpsLayerHttp, 3, nullptr), 1u);
  EXPECT_EQ(wps_set_prm(handle, 9, 2, 0), 2u);                // no such layer
  EXPECT_EQ(wps_set_prm(handle, kWpsLayerHttp, 7, 0), 3u);    // no such parameter
  EXPECT_EQ(wps_set_prm(handle, kWpsLayerWsp, 0, 0x13), 2u);  // the HTTP stack has no WSP layer
  EXPECT_EQ(wps_set_prm(handle, kWpsLayerHttp, 3, 1234), 0u);
  std::uint32_t value = 0;
  EXPECT_EQ(wps_get_prm(handle, kWpsLayerHttp, 3, &value), 0u);
  EXPECT_EQ(value, 1234u);
  EXPECT_EQ(wps_set_prm_ptr(handle, kWpsLayerHttp, 5, "10.1.2.3/8", 0), 4u);
  EXPECT_EQ(wps_set_prm_ptr(handle, kWpsLayerHttp, 5, "127.0.0.0/8", 0), 0u);
  EXPECT_EQ(wps_set_prm_ptr(handle, kWpsLayerTls, 0, "x", 1), 2u);  // TLS only on HTTPS
  EXPECT_EQ(wps_abort(nullptr), 1u);
  EXPECT_EQ(wps_disconnect(nullptr), 1u);
  EXPECT_EQ(wps_read(nullptr, nullptr, 0, nullptr), kWpsNotRegistered);
  EXPECT_EQ(wps_reply(nullptr, nullptr), 1u);
  EXPECT_EQ(wps_close(handle), 0u);
  EXPECT_EQ(wps_get(&request, session, "http://a/", nullptr), kWpsNotRegistered);
}

void Nothing(int, void*, std::uint32_t, void*) {}

TEST(Interface, CallbackRegistrationByStackKind) {
  hwps http = nullptr;
  hwps https = nullptr;
  ASSERT_EQ(wps_open(&http, 0, 10), 0u);
  ASSERT_EQ(wps_open(&https, 0, 11), 0u);
  WpsCallbackFunc old = &Nothing;
  EXPECT_EQ(wps_reg_callback_func(http, 6, &Nothing, &old), 2u);
  EXPECT_EQ(wps_reg_callback_func(http, 5, &Nothing, &old), 0u);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(wps_reg_callback_func(http, 5, nullptr, &old), 0u);
  EXPECT_EQ(old, &Nothing);
  EXPECT_EQ(wps_reg_callback_func(https, 6, &Nothing, nullptr), 0u);
  EXPECT_EQ(wps_reg_callback_func(https, 7, &Nothing, nullptr), 0u);
  EXPECT_EQ(wps_reg_callback_func(https, 0, &Nothing, nullptr), 2u);
  EXPECT_EQ(wps_reg_callback_func(nullptr, 1, &Nothing, nullptr), 1u);
  wps_close(http);
  wps_close(https);
}

TEST(Interface, OneSessionPerHandleUntilDisconnected) {
  hwps handle = nullptr;
  ASSERT_EQ(wps_open(&handle, 0, 10), 0u);
  hses first = nullptr;
  hses second = nullptr;
  ASSERT_EQ(wps_connect(&first, handle, "127.0.0.1", 8080, nullptr), 0u);
  EXPECT_EQ(wps_connect(&second, handle, "127.0.0.2", 8081, nullptr), kWpsFailed);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(wps_disconnect(first), 0u);
  EXPECT_EQ(wps_disconnect(first), kWpsNotRegistered);
  EXPECT_EQ(wps_connect(&second, handle, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(wps_close(handle), 0u);
  EXPECT_FALSE(GetHandleRegistry()->IsSession(second));
}

TEST(Interface, CleanupForgetsEveryHandle) {
  hwps handle = nullptr;
  ASSERT_EQ(wps_open(&handle, 0, 10), 0u);
  hses session = nullptr;
  ASSERT_EQ(wps_connect(&session, handle, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(wps_cleanup(), 0u);
  EXPECT_EQ(wps_close(handle), kWpsNotRegistered);
  EXPECT_EQ(wps_disconnect(session), kWpsNotRegistered);
  EXPECT_EQ(wps_startup(), 0u);
  ASSERT_EQ(wps_open(&handle, 0, 11), 0u);
  EXPECT_NE(handle->stack, nullptr);
  wps_close(handle);
}

TEST(Registry, SessionRefusesADuplicateRequestId) {
  hwps handle = nullptr;
  ASSERT_EQ(wps_open(&handle, 0, 10), 0u);
  hses session = nullptr;
  ASSERT_EQ(wps_connect(&session, handle, nullptr, 0, nullptr), 0u);
  IntSession plain(handle, PeerAddress("h", 1));
  IntRequest* request = plain.CreateRequest(5);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(plain.CreateRequest(5), nullptr);
  EXPECT_EQ(plain.FindRequest(5), request);
  EXPECT_EQ(plain.RemoveRequest(5), 0);
  EXPECT_EQ(plain.FindRequest(5), nullptr);
  wps_close(handle);
}

bool IntLess(const int* a, const int* b) { return *a < *b; }

TEST(PtrSet, RemoveMovesTheLastElementInAndGrowsBySixtyFour) {
  int values[70];
  PtrSet<int> set(&IntLess);
  for (int i = 0; i < 3; ++i) {
    values[i] = i;
    set.Add(&values[i]);
  }
  set.RemoveAt(1);
  ASSERT_EQ(set.Size(), 2u);
  EXPECT_EQ(set.At(1), &values[2]);  // iteration from the last visits the former last first
  const int key = 2;
  EXPECT_EQ(set.FindElement(&key), &values[2]);
  for (int i = 3; i < 66; ++i) {
    values[i] = i;
    set.Add(&values[i]);
  }
  EXPECT_EQ(set.Size(), 65u);
  EXPECT_EQ(set.Capacity(), 128u);
}

TEST(PeerAddress, LongHostIsCut) {
  const std::string host(70, 'h');
  const PeerAddress peer(host.c_str(), 80);
  EXPECT_EQ(std::string(peer.host), host.substr(0, 63));
  EXPECT_TRUE(peer == PeerAddress(host.substr(0, 63).c_str(), 80));
  EXPECT_FALSE(peer == PeerAddress(host.substr(0, 63).c_str(), 81));
}

struct StatusCase {
  std::uint32_t http;
  std::uint32_t wsp;
};

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTest, HttpToWsp) { EXPECT_EQ(HttpToWspStatus(GetParam().http), GetParam().wsp); }

INSTANTIATE_TEST_SUITE_P(Table, StatusTest,
                         ::testing::Values(StatusCase{100, 0x10}, StatusCase{200, 0x20}, StatusCase{301, 0x31},
                                           StatusCase{302, 0x32}, StatusCase{404, 0x44}, StatusCase{408, 0x48},
                                           StatusCase{416, 0x50}, StatusCase{417, 0x51}, StatusCase{500, 0x60},
                                           StatusCase{503, 0x63}, StatusCase{505, 0x65}, StatusCase{599, 0xC3}),
                         [](const auto& info) { return CaseName("http", info.param.http); });

struct Capture {
  int calls = 0;
  WpsResultData result{};
  WpsCertCheck check{};
};
Capture g_capture;

void CaptureResult(int, void*, std::uint32_t, void* record) {
  ++g_capture.calls;
  g_capture.result = *static_cast<WpsResultData*>(record);
}

TEST(Raise, ResultWithZeroSizeHasNoData) {
  CallbackBlock block;
  block.functions[kWpsCbResult] = &CaptureResult;
  const std::uint8_t byte = 1;
  g_capture = Capture();
  RaiseResult(&block, nullptr, &byte, 0, "text/plain", "", 0x20);
  EXPECT_EQ(g_capture.calls, 1);
  EXPECT_EQ(g_capture.result.data, nullptr);
}

TEST(Raise, CertCheckWithoutClientKeepsTheLibraryVerdict) {
  CallbackBlock block;
  for (std::uint32_t verdict : {0u, 1u}) {
    WpsCertCheck check{0, nullptr, 0, verdict, 0, 0, 1};
    RaiseCertCheck(&block, nullptr, &check);
    EXPECT_EQ(check.accept, verdict);
  }
}

}  // namespace
