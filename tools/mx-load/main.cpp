// mx-load: loads a URL through the engine's page loader and fetcher, with
// the browser's cookie jar, disk cache, redirects and authentication, and
// prints every request with its method, the final status, the cookies the
// jar now holds for each address requested, and the body.
#include <iostream>
#include <set>

#include "tools/common/help_option.h"
#include "tools/common/tool_main.h"
#include "tools/mx-load/load_host.h"
#include "tools/mx-load/load_options.h"

namespace {

constexpr const char kUsage[] =
    "usage: mx-load [--post TEXT | --post-file FILE] [--type TYPE] [--user NAME --password TEXT]\n"
    "               [--reload] [--timeout SECONDS] URL\n";

int Load(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  LoadOptions options;
  std::string error;
  if (!ParseLoadOptions(argc, argv, &options, &error)) {
    std::cerr << "mx-load: " << error << "\n" << kUsage;
    return 2;
  }
  LoadHost host;
  const LoadResult result = host.Run(options);
  for (const LoadResult::Request& request : result.requests) {
    std::cout << "request " << request.method << " " << request.url << "\n";
  }
  std::cout << "status " << result.status << (result.fromCache ? " (from the cache)" : "") << "\n";
  if (!result.failure.empty()) std::cout << "failure " << result.failure << "\n";
  for (const std::string& cookie : result.cookiesReceived) std::cout << "set-cookie " << cookie << "\n";
  std::set<std::string> shown;
  for (const LoadResult::Request& request : result.requests) {
    if (!shown.insert(request.url).second) continue;
    std::cout << "cookies " << request.url << ": " << host.CookiesFor(request.url) << "\n";
  }
  if (result.requests.empty()) std::cout << "cookies " << options.url << ": " << host.CookiesFor(options.url) << "\n";
  std::cout << "\n" << result.body;
  const bool kept = host.Finish();
  if (result.timedOut) {
    std::cerr << "mx-load: no answer within " << options.timeoutSeconds << " seconds\n";
    return 1;
  }
  return result.status == 200 && kept ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-load", 1, Load, argc, argv); }
