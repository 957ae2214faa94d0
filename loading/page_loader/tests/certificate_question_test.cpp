// The certificate question of the page loader, with certificates made here.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>
#include <vector>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/tests/loader_harness.h"

namespace {

// DER of a self-signed certificate for `name`, valid from `fromDays` to `toDays` relative to now.
std::vector<std::uint8_t> MakeCertificate(const char* name, long fromDays, long toDays) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                           EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * 86400);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  X509_set_pubkey(cert.get(), key.get());
  X509_sign(cert.get(), key.get(), EVP_sha256());
  unsigned char* der = nullptr;
  const int length = i2d_X509(cert.get(), &der);
  std::vector<std::uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

class CertificateQuestionTest : public testing::Test {
 protected:
  bool Check(std::int32_t id, const std::string& host, const std::vector<std::uint8_t>& der, std::int32_t error,
             std::int32_t depth) {
    const std::string url = "https://" + host + "/";
    return loader_.CheckCertificate(id, url.c_str(), der.data(), static_cast<std::uint32_t>(der.size()), error,
                                    depth);
  }

  CookieJar jar_;
  DiskCache cache_;
  FakeListener listener_;
  PageLoader loader_{listener_, jar_, cache_};
};

struct QuestionCase {
  const char* name;
  std::int32_t id;
  const char* host;
  const char* commonName;
  long fromDays, toDays;
  std::int32_t error;
  std::int32_t depth;
  std::uint8_t answer;
  bool accepted;
  bool asked;
  std::uint8_t hostMismatch, datesInvalid;
};

class CertificateQuestionCases : public CertificateQuestionTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(CertificateQuestionCases, AskedWithTheProblemsAndAnsweredByTheUser) {
  const QuestionCase& c = GetParam();
  listener_.SetAnswer(kQueryCertificate, c.answer);
  EXPECT_EQ(Check(c.id, c.host, MakeCertificate(c.commonName, c.fromDays, c.toDays), c.error, c.depth), c.accepted);
  const auto asked = listener_.Asked();
  ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
  if (!c.asked) return;
  EXPECT_EQ(asked[0].code, kQueryCertificate);
  EXPECT_EQ(asked[0].error, c.error);
  EXPECT_EQ(asked[0].hostMismatch, c.hostMismatch);
  EXPECT_EQ(asked[0].datesInvalid, c.datesInvalid);
}

constexpr std::int32_t kSelfSigned = X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT;
constexpr std::int32_t kMismatch = X509_V_ERR_HOSTNAME_MISMATCH;
constexpr std::int32_t kNoIssuer = X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY;

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateQuestionCases,
    testing::Values(
        QuestionCase{"SelfSignedAccepted", 0, "good.test", "good.test", -1, 30, kSelfSigned, 0, 1, true, true, 0, 0},
        QuestionCase{"WrongNameRefused", 0, "a.test", "b.test", -1, 30, kMismatch, 0, 0, false, true, 1, 0},
        QuestionCase{"WrongNameNotReportedStillFound", 0, "a.test", "b.test", -1, 30, kSelfSigned, 0, 0, false, true, 1,
                     0},
        QuestionCase{"ExpiredAsked", 0, "old.test", "old.test", -60, -30, X509_V_ERR_CERT_HAS_EXPIRED, 0, 1, true, true,
                     0, 1},
        QuestionCase{"NotYetValidAsked", 0, "new.test", "new.test", 10, 30, X509_V_ERR_CERT_NOT_YET_VALID, 0, 0, false,
                     true, 0, 1},
        // A problem further up the chain is the user's decision too, never accepted unseen.
        QuestionCase{"ChainProblemAsked", 0, "chain.test", "Some CA", -1, 30, kNoIssuer, 1, 0, false, true, 0, 0},
        QuestionCase{"SubResourceRefusedUnasked", 4, "good.test", "good.test", -1, 30, kSelfSigned, 0, 1, false, false,
                     0, 0}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST_F(CertificateQuestionTest, AcceptedCertificateIsRememberedForItsHostOnly) {
  listener_.SetAnswer(kQueryCertificate, 1);
  const auto first = MakeCertificate("a.test", -1, 30);
  const auto second = MakeCertificate("a.test", -1, 30);
  ASSERT_TRUE(Check(0, "a.test", first, kSelfSigned, 0));
  EXPECT_TRUE(Check(0, "a.test", first, kSelfSigned, 0));
  EXPECT_TRUE(Check(7, "a.test", first, kSelfSigned, 0)) << "a sub-resource of the accepted host";
  EXPECT_EQ(listener_.Asked().size(), 1u);

  listener_.SetAnswer(kQueryCertificate, 0);
  EXPECT_FALSE(Check(0, "a.test", second, kSelfSigned, 0)) << "another certificate for the host asks again";
  EXPECT_FALSE(Check(0, "A.test", first, kMismatch, 0)) << "another host (case counts) asks again";
  EXPECT_FALSE(Check(0, "b.test", first, kMismatch, 0));
  EXPECT_EQ(listener_.Asked().size(), 4u);
}

TEST_F(CertificateQuestionTest, UndecodableCertificateIsRefusedWithoutAsking) {
  const std::vector<std::uint8_t> garbage = {0x30, 0x82, 0x01, 0x00, 0x01, 0x02};
  EXPECT_FALSE(Check(0, "a.test", garbage, kSelfSigned, 0));
  EXPECT_FALSE(Check(0, "a.test", {}, kSelfSigned, 0));
  EXPECT_TRUE(listener_.Asked().empty());
}

}  // namespace
