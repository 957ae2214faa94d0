// The engine's stored files after damage: a cookie list cut at any byte or
// with any byte flipped, and every store after its writer was killed in
// the middle of saving, then loaded again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/visited/visited_store.h"
#include "testing/temp_device.h"

namespace {

std::time_t FixedNow() { return 1800000000; }

// Three cookies of one host, one line each, as a save writes them. No
// flipped bit turns one name into another.
const std::vector<std::string> kLines = {
    "h.com\t0\t/\t0\t1900000000\t0\ta\tfirst value\n",
    "h.com\t0\t/\t0\t1900000000\t0\tm\tsecond value\n",
    "h.com\t0\t/\t0\t1900000000\t0\tx\tthird value\n",
};

std::string Joined() {
  std::string text;
  for (const std::string& line : kLines) text += line;
  return text;
}

// "name=value" of a list line.
std::string PairOf(const std::string& line) {
  const std::size_t name = line.rfind('\t', line.rfind('\t') - 1) + 1;
  std::string pair = line.substr(name, line.size() - 1 - name);
  pair[pair.find('\t')] = '=';
  return pair;
}

class StoredFilesTest : public testing::Test {
 protected:
  std::string CookiesLoadedFrom(const std::string& text) {
    device_.WriteHost("\\Cookies.lst", text);
    CookieJar jar(&FixedNow);
    jar.Load(list_);
    return jar.GetCookieHeader("h.com", "/", false);
  }

  TempDevice device_;
  WideString list_ = TempDevice::Device("\\Cookies.lst");
};

// Each whole line reads back as it was; the line the cut went through,
// even one short of its line feed only, is refused.
TEST_F(StoredFilesTest, CookieListCutAnywhereKeepsTheWholeLinesOnly) {
  const std::string text = Joined();
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::vector<std::string> expected;
    std::size_t end = 0;
    for (const std::string& line : kLines) {
      end += line.size();
      if (end <= cut) expected.push_back(PairOf(line));
    }
    std::string header;
    for (const std::string& pair : expected) header += (header.empty() ? "Cookie: " : "; ") + pair;
    EXPECT_EQ(CookiesLoadedFrom(text.substr(0, cut)), header) << "cut at " << cut;
  }
}

// A flipped bit costs at most the line it is in: the other two read back as
// they were.
TEST_F(StoredFilesTest, CookieListWithAFlippedBitKeepsTheOtherLines) {
  const std::string text = Joined();
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (unsigned char bit : {0x01, 0x10, 0x80}) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(damaged[at] ^ bit);
      const std::string loaded = CookiesLoadedFrom(damaged);
      std::size_t begin = 0;
      for (const std::string& line : kLines) {
        const bool touched = at >= begin && at < begin + line.size();
        // A flipped line feed joins a line to the next: that one goes too.
        const bool joined = text[at] == '\n' && at + 1 == begin;
        if (!touched && !joined) {
          EXPECT_NE(loaded.find(PairOf(line)), std::string::npos) << "flip at " << at;
        }
        begin += line.size();
      }
    }
  }
}

// A writer saving again and again, killed at a random moment (after its
// first save), leaves the old content or the new, and no temporary file
// once the store has loaded again.
struct KilledWriter {
  const char* what;
  const char* folder;  // where the store keeps its files
  // Saves the content of round `i` (two contents take turns).
  std::function<void(int i)> save;
  // What the store reads back: one of the contents, or "" for none.
  std::function<std::string()> load;
};

class KilledWriterTest : public testing::Test {
 protected:
  void RunKilled(const KilledWriter& writer) {
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
      int saved[2];
      ASSERT_EQ(pipe(saved), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(saved[0]);
        for (int i = 0;; ++i) {
          writer.save(i);
          if (i == 1) close(saved[1]);  // both contents are on disk once
        }
      }
      close(saved[1]);
      char none = 0;
      ASSERT_EQ(read(saved[0], &none, 1), 0);
      close(saved[0]);
      usleep(static_cast<useconds_t>(2000 + random() % 30000));
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      const std::string content = writer.load();
      EXPECT_TRUE(content == "even" || content == "odd") << writer.what << " round " << round << ": " << content;
      for (const auto& entry : std::filesystem::directory_iterator(device_.Host(writer.folder))) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
            << writer.what << " left " << entry.path();
      }
    }
  }

  TempDevice device_;
};

TEST_F(KilledWriterTest, CookieListReadsBackWhole) {
  const WideString list = TempDevice::Device("\\data\\Cookies.lst");
  device_.WriteHost("\\data\\keep", "");
  RunKilled({"Cookies.lst", "\\data",
             [&](int i) {
               CookieJar jar(&FixedNow);
               // Many cookies, so that a save takes a while.
               for (int n = 0; n < 400; ++n) {
                 jar.SetCookie(("k" + std::to_string(n) + "=" + std::string(200, 'v') + "; max-age=600").c_str(),
                               ("h" + std::to_string(n / 100) + ".com").c_str(), "/");
               }
               jar.SetCookie(i % 2 == 0 ? "turn=even; max-age=600" : "turn=odd; max-age=600", "t.com", "/");
               jar.Save(list);
             },
             [&] {
               CookieJar jar(&FixedNow);
               if (!jar.Load(list) || jar.Count() != 401) return std::string("damaged");
               const std::string line = jar.GetCookieHeader("t.com", "/", false);
               return line.substr(line.find('=') + 1);
             }});
}

TEST_F(KilledWriterTest, VisitedListReadsBackWhole) {
  const WideString list = TempDevice::Device("\\data\\History.lst");
  device_.WriteHost("\\data\\keep", "");
  RunKilled({"History.lst", "\\data",
             [&](int i) {
               // Cleared, so that the save replaces the list rather than adds to it.
               VisitedStore store;
               store.Clear();
               for (int n = 0; n < 2000; ++n) store.Add(("http://h.com/page" + std::to_string(n)).c_str(), "");
               store.Add(i % 2 == 0 ? "http://t.com/even" : "http://t.com/odd", "");
               store.Save(list);
             },
             [&] {
               VisitedStore store;
               if (!store.Load(list) || !store.Contains("http://h.com/page1999")) return std::string("damaged");
               const bool even = store.Contains("http://t.com/even");
               const bool odd = store.Contains("http://t.com/odd");
               return even == odd ? std::string("both or none") : std::string(even ? "even" : "odd");
             }});
}

TEST_F(KilledWriterTest, CacheReadsBackWhole) {
  const std::string body(100000, 'b');
  RunKilled({"cache", "\\cache",
             [&](int i) {
               DiskCache cache(&FixedNow);
               cache.SetDirectory(TempDevice::Device("\\cache"));
               CacheEntry entry;
               entry.url = "http://t.com/turn";
               entry.contentType = "text/plain";
               const std::string text = (i % 2 == 0 ? "even" : "odd") + body;
               entry.body = reinterpret_cast<const std::uint8_t*>(text.data());
               entry.bodyLength = static_cast<std::uint32_t>(text.size());
               cache.Store(entry);
               cache.Flush();
             },
             [&] {
               DiskCache cache(&FixedNow);
               if (!cache.SetDirectory(TempDevice::Device("\\cache"))) return std::string("no directory");
               std::string type, headers;
               std::int32_t codePage = 0;
               std::vector<std::uint8_t> bytes;
               if (!cache.Lookup("http://t.com/turn", type, codePage, headers, bytes)) return std::string("none");
               const std::string text(bytes.begin(), bytes.end());
               if (text.size() < body.size() || text.compare(text.size() - body.size(), body.size(), body) != 0) {
                 return std::string("damaged");
               }
               return text.substr(0, text.size() - body.size());
             }});
}

}  // namespace
