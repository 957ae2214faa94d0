// The HTTP transport against a hostile server: every bound ends the request
// with its named failure, soon and without taking more than the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "stack/core/callbacks.h"
#include "stack/tests/http_peer_fixture.h"
#include "testing/case_names.h"

namespace {

// Runs one HTTP client against a server script that floods, stalls or answers with bad status
// codes, and checks the status and error each request ends with. Settings go onto the client's
// handle first; Fetch then sends the request and blocks until its result. The parameterised test
// tightens the bounds, while the others cover the defaults, the head deadline and good answers.
class HostileTest : public HttpPeerFixture {
 protected:
  HostileTest() : HttpPeerFixture("hostile_peer.py") {}

  // A failed ASSERT here returns from Set only, so the calling test is marked failed but still
  // goes on to its request.
  void Set(int prm, std::uint32_t value) { ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, prm, value), 0u); }
};

struct HostileCase {
  const char* path;
  std::uint32_t status;
  std::uint32_t error;
};

class HostileBoundTest : public HostileTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileBoundTest, FailsWithItsNamedError) {
  const HostileCase& c = GetParam();
  // Small bounds and deadlines: each case ends within a second or two.
  Set(kWpsHttpHeadLimit, 16 * 1024);
  Set(kWpsHttpBodyLimit, 1 << 20);
  // Twice the 1 MiB body bound, so the two bomb cases must pass 2 MiB of decoded output without
  // first reaching the body bound.
  Set(kWpsHttpDecodedLimit, 2 << 20);
  // Falls before the 2500 ms response deadline, so a slow head is named as a head time-out and
  // only a slow body reaches the other.
  Set(kWpsHttpHeadDeadline, 1500);
  Set(kWpsHttpResponseDeadline, 2500);
  const auto start = std::chrono::steady_clock::now();
  const ResultRecord r = Fetch(c.path);
  // Twice the longest deadline, yet below Fetch's own 10 s wait, so a late result fails here on
  // time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
  EXPECT_EQ(r.status, c.status) << c.path;
  EXPECT_EQ(r.error, c.error) << c.path;
  EXPECT_TRUE(r.dataNull) << c.path;
  EXPECT_EQ(r.contentType, "text/plain");
  EXPECT_EQ(r.headers, "");
}

// Codes 99 and 600 sit just outside the valid 100 to 599. The chunk overflow is told by its status
// alone, with no named error.
INSTANTIATE_TEST_SUITE_P(
    Bounds, HostileBoundTest,
    ::testing::Values(HostileCase{"/gzip-bomb", kWspStatusUnavailable, kWpsErrorDecodedTooLarge},
                      HostileCase{"/deflate-bomb", kWspStatusUnavailable, kWpsErrorDecodedTooLarge},
                      HostileCase{"/endless-body", kWspStatusUnavailable, kWpsErrorBodyTooLarge},
                      HostileCase{"/endless-chunked", kWspStatusUnavailable, kWpsErrorBodyTooLarge},
                      HostileCase{"/huge-length", kWspStatusUnavailable, kWpsErrorBodyTooLarge},
                      HostileCase{"/endless-head", kWspStatusUnavailable, kWpsErrorHeadTooLarge},
                      HostileCase{"/slow-head?ms=200", kWspStatusTimeout, kWpsErrorHeadTimeout},
                      HostileCase{"/slow-body?ms=200", kWspStatusTimeout, kWpsErrorResponseTimeout},
                      HostileCase{"/status?code=99999999", kWspStatusUnavailable, kWpsErrorBadStatus},
                      HostileCase{"/status?code=600", kWspStatusUnavailable, kWpsErrorBadStatus},
                      HostileCase{"/status?code=99", kWspStatusUnavailable, kWpsErrorBadStatus},
                      HostileCase{"/chunk-overflow", kWspStatusUnavailable, kWpsErrorNone}),
    [](const auto& info) { return CaseName(info.param.path); });

TEST_F(HostileTest, DefaultBoundsStopABombAndAnEndlessBody) {
  // With no setting made the handset's bounds hold: 64 MiB decoded and an
  // endless body both stop at 20 MiB.
  std::uint32_t decoded = 0;
  ASSERT_EQ(wps_get_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpDecodedLimit, &decoded), 0u);
  EXPECT_EQ(decoded, 20u << 20);
  EXPECT_EQ(Fetch("/gzip-bomb").error, kWpsErrorDecodedTooLarge);
  EXPECT_EQ(Fetch("/endless-body").error, kWpsErrorBodyTooLarge);
}

TEST_F(HostileTest, ProgressDoesNotPostponeTheHeadDeadline) {
  // Each byte comes well within the response time-out; only the head's own deadline ends it.
  Set(kWpsHttpResponseTimeout, 1000);
  Set(kWpsHttpHeadDeadline, 1500);
  const auto start = std::chrono::steady_clock::now();
  const ResultRecord r = Fetch("/slow-head?ms=300");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.error, kWpsErrorHeadTimeout);
  // Rules out an end by the 1000 ms response time-out; the 100 ms below the deadline is slack.
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::milliseconds(4000));
}

TEST_F(HostileTest, AnswersWithinTheBoundsStillArrive) {
  Set(kWpsHttpHeadDeadline, 1500);
  Set(kWpsHttpResponseDeadline, 5000);
  for (const char* path : {"/gzip", "/chunked", "/continue", "/slow-head?ms=20"}) {
    const ResultRecord r = Fetch(path);
    EXPECT_EQ(r.status, 0x20u) << path;
    EXPECT_EQ(r.error, 0u) << path;
  }
}

}  // namespace
