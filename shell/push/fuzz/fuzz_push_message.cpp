// One pushed message through the router and the push client: the first byte
// chooses the header text, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/services/push_router.h"
#include "shell/push/push_client.h"
#include "shell/push/push_document.h"

namespace {

class Sink : public PushHandler {
 public:
  void OnServiceIndication(const SiDocument& document) override { seen += document.Indication()->text.size(); }
  void OnServiceLoading(const SlDocument& document) override { seen += document.Root()->name.size(); }
  void OnError(int id) override { seen += static_cast<std::size_t>(id); }
  std::size_t seen = 0;
};

constexpr const char16_t* kHeaders[] = {
    u"Content-Type: text/vnd.wap.si\r\n", u"Content-Type: application/vnd.wap.sic\r\n",
    u"X-Wap-Application-Id: 2\r\ncontent-type: text/vnd.wap.sl", u"Content-Type: application/vnd.wap.slc\r\n",
    u"X-Wap-Application-Id: 2\r\nContent-Type"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static LocalPushRouter router;
  static Sink sink;
  static MemorySiStore store;
  static PushClient* client = [] {
    auto* made = new PushClient(&router, 0, &sink);
    made->SetStore(&store);
    made->Register();
    return made;
  }();
  const char16_t* headers = kHeaders[data[0] % std::size(kHeaders)];
  if (router.Deliver(u"text/vnd.wap.si", headers, data + 1, size - 1)) client->Receive();
  return 0;
}
