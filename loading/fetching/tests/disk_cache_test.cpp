/*
 * Checks the disk cache by its files as well as by its answers. Entries are stored and looked up
 * under a clock the tests can move, and the numbered entry files and the index are read, changed
 * or removed behind the cache's back. A second DiskCache on the same directory shows what has
 * reached the disk, so tests that stored entries flush before they open it. The later tests share
 * one directory between processes and one cache between threads.
 */
#include "loading/fetching/cache/disk_cache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_device.h"

namespace {

// The caches call TestNow for the time, so changing this moves the clock of a cache that is
// already open. SetUp puts it back, because one test moves it past an expiry.
std::time_t g_now = 1800000000;
std::time_t TestNow() { return g_now; }

const std::string kDir = "\\data\\cache";

// Entry files are named by a number padded to 20 digits; with ".dat" and the final zero byte that
// takes 25 of the 32 bytes.
std::string EntryName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%020d.dat", number);
  return kDir + "\\" + name;
}

class DiskCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    g_now = 1800000000;
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device(kDir)));
  }

  // The default expiry of 0 leaves the lifetime to the cache, which gives an entry 86400 seconds
  // from now. The entry points into body without copying it, so body has to live until Store
  // returns.
  bool Put(DiskCache& cache, const std::string& url, const std::string& body, std::uint32_t expiry = 0,
           const std::string& headers = "HTTP/1.1 200 OK\r\nX-A: 1\r\n\r\n") {
    CacheEntry entry;
    entry.url = url;
    entry.expiry = expiry;
    entry.contentType = "text/vnd.wap.wml";
    entry.codePage = 65001;
    entry.headers = headers;
    entry.body = reinterpret_cast<const std::uint8_t*>(body.data());
    entry.bodyLength = static_cast<std::uint32_t>(body.size());
    return cache.Store(entry);
  }
  bool Put(const std::string& url, const std::string& body) { return Put(cache_, url, body); }

  // The body found for the URL, or "<none>".
  std::string Get(DiskCache& cache, const std::string& url) {
    std::string type, headers;
    std::int32_t codePage = 0;
    std::vector<std::uint8_t> body;
    if (!cache.Lookup(url.c_str(), type, codePage, headers, body)) return "<none>";
    return std::string(body.begin(), body.end());
  }
  std::string Get(const std::string& url) { return Get(cache_, url); }

  bool Exists(const std::string& devicePath) { return std::filesystem::exists(device_.Host(devicePath)); }

  // Declared before the cache, so it is destroyed after it and the directory outlasts its user.
  TempDevice device_;
  DiskCache cache_{&TestNow};
};

TEST_F(DiskCacheTest, RoundTripKeepsTypeCodePageHeadersAndBinaryBody) {
  // The length is given because the body holds a zero byte. Its blank line must not be taken for
  // the one that ends the headers.
  const std::string body("a\0b\r\n\r\nc", 8);
  ASSERT_TRUE(Put("http://h.com/p.wml", body));
  std::string type, headers;
  std::int32_t codePage = 0;
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(cache_.Lookup("http://h.com/p.wml", type, codePage, headers, got));
  EXPECT_EQ(type, "text/vnd.wap.wml");
  EXPECT_EQ(codePage, 65001);
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nX-A: 1\r\n\r\n");
  EXPECT_EQ(std::string(got.begin(), got.end()), body);
  // The file starts with the expiry, 1800000000 + 86400, then the URL, then the content type, of
  // which the 31 characters show the first letter.
  EXPECT_EQ(device_.ReadHost(EntryName(1)).substr(0, 31), "1800086400\nhttp://h.com/p.wml\nt");
}

TEST_F(DiskCacheTest, DefaultLifetimeEndsAfterItsLastSecond) {
  ASSERT_TRUE(Put("http://h.com/a", "A"));
  g_now += 86400;
  // At the very second of the expiry the entry is still good; one second later the lookup misses,
  // deletes the file and takes its size off the total.
  EXPECT_EQ(Get("http://h.com/a"), "A");
  g_now += 1;
  EXPECT_EQ(Get("http://h.com/a"), "<none>");
  EXPECT_FALSE(Exists(EntryName(1)));
  EXPECT_EQ(cache_.TotalSize(), 0u);
}

TEST_F(DiskCacheTest, StoringAgainReusesTheEntryFile) {
  ASSERT_TRUE(Put("http://h.com/a", "first body"));
  ASSERT_TRUE(Put("http://h.com/a", "2nd"));
  EXPECT_FALSE(Exists(EntryName(2)));
  EXPECT_EQ(cache_.TotalSize(), std::filesystem::file_size(device_.Host(EntryName(1))));
  EXPECT_EQ(Get("http://h.com/a"), "2nd");
}

TEST_F(DiskCacheTest, SizeLimitRefusesNewUrlsButRewritesKnownOnes) {
  cache_.SetLimits(1, 1);
  // The entry that passes the limit is itself still stored. The refusal begins with the next new
  // URL, while a known one may be rewritten, which can also bring the size down.
  ASSERT_TRUE(Put("http://h.com/big", std::string(1100, 'x')));
  EXPECT_FALSE(Put("http://h.com/new", "n"));
  EXPECT_TRUE(Put("http://h.com/big", "small"));
  EXPECT_EQ(Get("http://h.com/big"), "small");
}

TEST_F(DiskCacheTest, ClearingAllowsStoringAgainUnderTheLimit) {
  cache_.SetLimits(1, 1);
  ASSERT_TRUE(Put("http://h.com/big", std::string(1100, 'x')));
  ASSERT_TRUE(cache_.Clear());
  EXPECT_FALSE(Exists(EntryName(1)));
  EXPECT_TRUE(Put("http://h.com/new", "n"));
  EXPECT_EQ(Get("http://h.com/new"), "n");
}

TEST_F(DiskCacheTest, ClearWithNothingThereSucceeds) { EXPECT_TRUE(cache_.Clear()); }

TEST_F(DiskCacheTest, EntryNumbersSkipExistingFiles) {
  // Written after SetUp opened the directory, so the cache has no record of this file and has to
  // notice it when it picks a number.
  device_.WriteHost(EntryName(1), "1\nhttp://h.com/stray\n");
  ASSERT_TRUE(Put("http://h.com/a", "A"));
  EXPECT_TRUE(Exists(EntryName(2)));
  EXPECT_EQ(device_.ReadHost(EntryName(1)), "1\nhttp://h.com/stray\n");
}

TEST_F(DiskCacheTest, EntryFiledUnderAnotherUrlIsRemoved) {
  ASSERT_TRUE(Put("http://h.com/a", "A"));
  std::string file = device_.ReadHost(EntryName(1));
  // The line feed ties the match to the end of the URL line, and the new text is as long as the
  // old, so nothing else in the file moves.
  file.replace(file.find("/a\n"), 3, "/b\n");
  device_.WriteHost(EntryName(1), file);
  EXPECT_EQ(Get("http://h.com/a"), "<none>");
  EXPECT_FALSE(Exists(EntryName(1)));
}

TEST_F(DiskCacheTest, OneNormalisedKeyForStoreAndLookup) {
  ASSERT_TRUE(Put("http://h.com/a b?q=\xE9#frag", "A"));
  // The stored URL had a raw space, a raw byte E9 and a fragment; the key has %20 and %e9 and no
  // fragment.
  EXPECT_EQ(Get("http://h.com/a%20b?q=%e9"), "A");
  EXPECT_EQ(Get("http://h.com/a b?q=\xE9"), "A");
}

TEST_F(DiskCacheTest, KeyTooLongForTheIndexIsNotStoredAndIndexStaysAligned) {
  ASSERT_TRUE(Put("http://h.com/before", "B"));
  EXPECT_FALSE(Put("http://h.com/" + std::string(5000, 'x'), "L"));
  ASSERT_TRUE(Put("http://h.com/after", "C"));
  ASSERT_TRUE(cache_.Flush());
  DiskCache reopened(&TestNow);
  ASSERT_TRUE(reopened.SetDirectory(TempDevice::Device(kDir)));
  EXPECT_EQ(Get(reopened, "http://h.com/before"), "B");
  EXPECT_EQ(Get(reopened, "http://h.com/after"), "C");
  // After the first line, which holds the highest number, come pairs of URL and number. The
  // refused URL used up no number, so the next one stored got 2.
  EXPECT_EQ(device_.ReadHost(kDir + "\\cache.idx"),
            "00000000000000000002\nhttp://h.com/after\n00000000000000000002\nhttp://h.com/before\n"
            "00000000000000000001\n");
}

struct DamagedIndex {
  const char* what;
  std::string (*damage)(const std::string& index);
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// beside the one in DiskCacheTest.
class DamagedIndexTest : public DiskCacheTest, public testing::WithParamInterface<DamagedIndex> {};

TEST_P(DamagedIndexTest, IsRebuiltFromTheEntryFiles) {
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(Put("http://h.com/" + std::to_string(i), "body" + std::to_string(i)));
  ASSERT_TRUE(cache_.Flush());
  const std::string index = device_.ReadHost(kDir + "\\cache.idx");
  device_.WriteHost(kDir + "\\cache.idx", GetParam().damage(index));
  DiskCache reopened(&TestNow);
  ASSERT_TRUE(reopened.SetDirectory(TempDevice::Device(kDir)));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Get(reopened, "http://h.com/" + std::to_string(i)), "body" + std::to_string(i));
  ASSERT_TRUE(Put(reopened, "http://h.com/4", "body4"));
  // Number 4 shows that the rebuild restored the counter along with the entries.
  EXPECT_TRUE(Exists(EntryName(4)));
}

// The cuts rely on the index ending in a 20-digit number and a line feed. Taking off 10 characters
// leaves 11 digits. The search from size - 2 steps over the final line feed and finds the one
// before the last number, so that text ends after a whole URL line.
const DamagedIndex kDamagedIndexes[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"line 1 missing", [](const std::string& s) { return s.substr(s.find('\n') + 1); }},
    {"cut inside a pair", [](const std::string& s) { return s.substr(0, s.size() - 10); }},
    {"cut after a URL", [](const std::string& s) { return s.substr(0, s.rfind('\n', s.size() - 2) + 1); }},
    {"garbage number", [](const std::string& s) { return s.substr(0, s.size() - 5) + "zzzz\n"; }},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedIndexTest, testing::ValuesIn(kDamagedIndexes),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(DiskCacheTest, RebuildDeletesEmptyFilesKeepsOneLineFilesAndOneEntryPerUrl) {
  std::filesystem::remove(device_.Host(kDir + "\\cache.idx"));
  device_.WriteHost(EntryName(5), "");
  device_.WriteHost(EntryName(6), "1900000000\n");
  device_.WriteHost(EntryName(7), "1900000000\nhttp://h.com/d\ntext/plain\n0\n\r\nseven");
  device_.WriteHost(EntryName(8), "1900000000\nhttp://h.com/d\ntext/plain\n0\n\r\neight");
  DiskCache rebuilt(&TestNow);
  ASSERT_TRUE(rebuilt.SetDirectory(TempDevice::Device(kDir)));
  EXPECT_FALSE(Exists(EntryName(5)));
  EXPECT_TRUE(Exists(EntryName(6)));
  // Exactly one of the two files for this URL may remain; which one is left open, so the checks
  // below follow whichever survived.
  EXPECT_NE(Exists(EntryName(7)), Exists(EntryName(8)));
  EXPECT_EQ(Get(rebuilt, "http://h.com/d"), Exists(EntryName(7)) ? "seven" : "eight");
  EXPECT_EQ(device_.ReadHost(kDir + "\\cache.idx").substr(0, 21), "0000000000000000000" +
            std::string(Exists(EntryName(7)) ? "7" : "8") + "\n");
}

TEST_F(DiskCacheTest, BusyLockFileRefusesNewUrlsAndLosesNothing) {
  ASSERT_TRUE(Put("http://h.com/known", "K"));
  ExclusiveFileLock other;
  ASSERT_TRUE(other.TryAcquire(TempDevice::Device(kDir + "\\cache.lock").c_str()));
  EXPECT_FALSE(Put("http://h.com/new", "N"));
  EXPECT_FALSE(cache_.Flush());
  // A known URL already has its entry file and number, so it can be rewritten while another holder
  // has the lock.
  EXPECT_TRUE(Put("http://h.com/known", "K2"));
  other.Release();
  EXPECT_TRUE(Put("http://h.com/new", "N"));
  EXPECT_EQ(Get("http://h.com/known"), "K2");
  EXPECT_EQ(Get("http://h.com/new"), "N");
}

TEST_F(DiskCacheTest, TwoProcessesOnOneDirectoryKeepEveryEntry) {
  constexpr int kEach = 30;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DiskCache mine(&TestNow);
    bool ok = mine.SetDirectory(TempDevice::Device(kDir));
    // The call stands before "&& ok", so later entries are still stored after one has failed.
    for (int i = 0; i < kEach; ++i) ok = Put(mine, "http://child/" + std::to_string(i), "c" + std::to_string(i)) && ok;
    ok = mine.Flush() && ok;
    // _exit leaves without running the exit handlers and flushing the output buffers that the
    // child inherited from the test program.
    _exit(ok ? 0 : 1);
  }
  bool ok = true;
  for (int i = 0; i < kEach; ++i) ok = Put("http://parent/" + std::to_string(i), "p" + std::to_string(i)) && ok;
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ok);
  // The child has finished by now, so this flush has to add to the index the child left and not
  // write over it.
  ASSERT_TRUE(cache_.Flush());
  DiskCache reopened(&TestNow);
  ASSERT_TRUE(reopened.SetDirectory(TempDevice::Device(kDir)));
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(Get(reopened, "http://child/" + std::to_string(i)), "c" + std::to_string(i));
    EXPECT_EQ(Get(reopened, "http://parent/" + std::to_string(i)), "p" + std::to_string(i));
  }
}

TEST_F(DiskCacheTest, StoreAndLookupFromTwoThreads) {
  std::thread writer([this] {
    // Each URL gets the same value every time, so a reader may see that value or a miss, and
    // anything else is a mixed-up entry.
    for (int i = 0; i < 200; ++i) Put("http://h.com/" + std::to_string(i % 20), "v" + std::to_string(i % 20));
  });
  int wrong = 0;
  for (int i = 0; i < 400; ++i) {
    std::string got = Get("http://h.com/" + std::to_string(i % 20));
    if (got != "<none>" && got != "v" + std::to_string(i % 20)) ++wrong;
  }
  writer.join();
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Get("http://h.com/" + std::to_string(i)), "v" + std::to_string(i));
}

TEST_F(DiskCacheTest, DisabledOrWithoutDirectoryDoesNothing) {
  cache_.SetEnabled(false);
  EXPECT_FALSE(Put("http://h.com/a", "A"));
  cache_.SetEnabled(true);
  DiskCache none(&TestNow);
  EXPECT_FALSE(Put(none, "http://h.com/a", "A"));
  EXPECT_FALSE(none.SetDirectory(WideString()));
}

}  // namespace
