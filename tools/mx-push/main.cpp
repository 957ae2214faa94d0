// mx-push --peer ADDRESS:PORT [--bind ADDRESS] [--count N] [--seconds S]
//
// Receives WAP pushes (SI and SL, text and compiled) on UDP port 2948 from the
// one peer given, the WAP gateway or push proxy gateway, through the push
// router and the push client, and prints each SI presented, each SL, each
// loading error and each push it could not read as a JSON line. Addresses are
// printed, never opened. Prints "READY port=2948" once it listens. Ends after
// N printed lines or S seconds (by default it runs until it is stopped).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/services/push_router.h"
#include "shell/push/push_bearer.h"
#include "shell/push/push_client.h"
#include "shell/push/si_store.h"
#include "tools/common/help_option.h"
#include "tools/common/standard_output.h"
#include "tools/common/tool_main.h"
#include "tools/mx-push/push_printer.h"

namespace {

constexpr DWORD kCountWaitMs = 200;

constexpr const char kUsage[] = "usage: mx-push --peer ADDRESS:PORT [--bind ADDRESS] [--count N] [--seconds S]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// A dotted IPv4 address: the stack compares the sender's address as text.
bool IsDottedAddress(const std::string& text) {
  int parts = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('.', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(part) > 255) {
      return false;
    }
    ++parts;
    at = end + 1;
  }
  return parts == 4;
}

bool ReadNumber(const char* text, long maximum, long* value) {
  char* end = nullptr;
  const long read = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || read < 1 || read > maximum) return false;
  *value = read;
  return true;
}

int Listen(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  std::string peer;
  const char* bind = nullptr;
  long count = 0;
  long seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (option == "--peer") {
      peer = value;
    } else if (option == "--bind") {
      bind = value;
    } else if (option == "--count") {
      if (!ReadNumber(value, 1000000, &count)) return Usage();
    } else if (option == "--seconds") {
      if (!ReadNumber(value, 86400 * 365, &seconds)) return Usage();
    } else {
      return Usage();
    }
  }
  const std::size_t colon = peer.rfind(':');
  long port = 0;
  if (colon == std::string::npos || !ReadNumber(peer.c_str() + colon + 1, 65535, &port)) return Usage();
  const std::string address = peer.substr(0, colon);
  if (!IsDottedAddress(address) || (bind != nullptr && !IsDottedAddress(bind))) {
    std::fprintf(stderr, "mx-push: addresses are dotted IPv4 addresses such as 127.0.0.1\n");
    return 2;
  }

  LocalPushRouter router;
  PushPrinter printer(static_cast<unsigned>(count));
  MemorySiStore store;
  PushClient client(&router, 0, &printer);
  client.SetStore(&store);
  if (client.Register() < 0) {
    std::fprintf(stderr, "mx-push: the push router refused the registration\n");
    return 1;
  }
  PushBearer bearer(&router, &printer);
  if (const unsigned code = bearer.Start(bind, address, static_cast<std::uint16_t>(port)); code != kWpsOk) {
    std::fprintf(stderr, "mx-push: cannot listen on UDP port 2948 (stack result %u)\n", code);
    return 1;
  }
  std::printf("READY port=2948\n");

  // Pushes no one can be told of end the run (the line that says so is the
  // tool's last).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (FlushStandardOutput() && (count == 0 || printer.Printed() < static_cast<unsigned long>(count))) {
    // A push the router refuses is printed on the bearer's thread, without
    // a message to end the wait: with a count, short waits see it reached.
    DWORD wait = count != 0 ? kCountWaitMs : PushClient::kReceiveWaitMs;
    if (seconds != 0) {
      // Each wait ends by the deadline, so the run ends within its time.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      wait = static_cast<DWORD>(std::min<long long>(left.count(), wait));
    }
    client.Receive(wait);
  }
  bearer.Stop();
  client.Unregister();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-push", 1, Listen, argc, argv); }
