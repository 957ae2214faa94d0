#include "shell/push/push_client.h"

#include <vector>

#include "base/http/header_lookup.h"
#include "base/text/ascii_no_case.h"
#include "base/text/text_conversion.h"
#include "platform/sys/files.h"
#include "platform/sys/threads.h"
#include "shell/push/push_document.h"
#include "stack/wbxml/bounded_decoding.h"

namespace {

enum class PushKind { kNone, kSiText, kSiCompiled, kSlText, kSlCompiled };

PushKind KindOf(std::string_view contentType) {
  // The type ends at its parameters.
  const std::size_t end = contentType.find_first_of("; \t");
  const std::string_view type = contentType.substr(0, end);
  const auto is = [&](std::string_view name) { return CompareNoCaseAscii(type, name) == 0; };
  if (is("text/vnd.wap.si")) return PushKind::kSiText;
  if (is("application/vnd.wap.sic")) return PushKind::kSiCompiled;
  if (is("text/vnd.wap.sl")) return PushKind::kSlText;
  if (is("application/vnd.wap.slc")) return PushKind::kSlCompiled;
  return PushKind::kNone;
}

// Narrow text through wide and back in `codePage`, as every pushed text is read.
std::string Normalise(std::string_view text, UINT codePage) {
  return WideToNarrow(NarrowToWide(text, codePage), codePage);
}

// A compiled SI or SL as XML text; false, with why in `problem`, when it does
// not decode within the bound. The buffer grows from 1 KiB, as most messages
// are far smaller.
bool DecodeCompiled(const BYTE* body, DWORD length, std::string* text, UINT* codePage, std::string* problem) {
  std::vector<char> buffer;
  std::int32_t charset = 0;
  const WbxmlResult result = DecodeWbxmlWithin(body, length, 1024, PushClient::kMaxDecodedText, &buffer, &charset);
  if (result == kWbxmlOk) {
    text->assign(buffer.data(), buffer.size());
    *codePage = MibEnumToCodePage(charset);
    return true;
  }
  *problem = result == kWbxmlOutputFull
                 ? "decodes to more than " + std::to_string(PushClient::kMaxDecodedText) + " bytes of text"
                 : std::string("does not decode: ") + WbxmlResultText(result);
  return false;
}

}  // namespace

std::optional<std::string> PushContentType(const std::u16string& headers) {
  const std::string narrow = WideToNarrow(headers);
  std::optional<std::string> value = FindHeaderValue(narrow, "Content-Type");
  if (value && value->size() > PushClient::kMaxContentType) value->resize(PushClient::kMaxContentType);
  return value;
}

PushClient::PushClient(PushRouter* router, DWORD routerParameter, PushHandler* handler)
    : m_router(router), m_parameter(routerParameter), m_handler(handler) {}

HRESULT PushClient::Register() {
  WCHAR path[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  HRESULT last = 0;
  for (std::size_t i = std::size(kPushContentTypes); i-- > 0;) {
    const HRESULT result =
        m_router->Register(kPushContentTypes[i], m_parameter, kPushApplicationId, path, kPushLaunchParameters);
    if (result < 0) last = result;
  }
  return last;
}

HRESULT PushClient::Unregister() {
  HRESULT last = 0;
  for (std::size_t i = std::size(kPushContentTypes); i-- > 0;) {
    const HRESULT result = m_router->Unregister(kPushContentTypes[i], m_parameter, kPushApplicationId);
    if (result < 0) last = result;
  }
  return last;
}

HRESULT PushClient::Receive(DWORD waitMs) {
  HANDLE event = nullptr;
  const HRESULT opened = m_router->Open(kPushContentTypes[0], m_parameter, &event);
  if (opened < 0) return opened;
  if (WaitForSingleObject(event, waitMs) == WAIT_OBJECT_0) {
    PushMessage message{};
    message.cbSize = sizeof message;
    const HRESULT got = m_router->GetMessage(&message);
    if (got >= 0 && got != kPushRouterNoMessage) {
      Process(message);
      m_router->FreeMessage(&message);
    }
  }
  m_router->Close();
  return opened;
}

void PushClient::Process(const PushMessage& message) {
  const std::u16string headers = message.szHeaders != nullptr ? std::u16string(message.szHeaders) : u"";
  const std::optional<std::string> contentType = PushContentType(headers);
  if (!contentType) {
    m_handler->OnUnreadable("a push without a Content-Type");
    return;
  }
  const PushKind kind = KindOf(*contentType);
  const std::string_view body(reinterpret_cast<const char*>(message.pbBody), message.pbBody ? message.cbBody : 0);
  std::string text;
  UINT codePage = 0;
  switch (kind) {
    case PushKind::kSiCompiled:
    case PushKind::kSlCompiled: {
      std::string problem;
      if (!DecodeCompiled(message.pbBody, message.cbBody, &text, &codePage, &problem)) {
        m_handler->OnUnreadable("a push of " + *contentType + " that " + problem);
        return;
      }
      text = Normalise(text, codePage);
      break;
    }
    case PushKind::kSiText:
    case PushKind::kSlText:
      text = Normalise(body, 0);
      break;
    case PushKind::kNone:
      m_handler->OnUnreadable("a push of " + *contentType + ", which is neither SI nor SL");
      return;
  }
  if (kind == PushKind::kSiText || kind == PushKind::kSiCompiled) ProcessServiceIndication(this, text, codePage);
  if (kind == PushKind::kSlText || kind == PushKind::kSlCompiled) ProcessServiceLoading(this, text, codePage);
}

void ProcessServiceIndication(PushClient* client, const std::string& text, UINT codePage) {
  SiDocument document(client->Store());
  if (!document.Load(text, codePage)) {
    client->Handler()->OnError(kPushSiLoadFailed);
    return;
  }
  std::string malformed;
  if (document.Process(&malformed)) {
    client->Handler()->OnServiceIndication(document);
  } else if (!malformed.empty()) {
    client->Handler()->OnUnreadable(malformed);
  }
}

void ProcessServiceLoading(PushClient* client, const std::string& text, UINT codePage) {
  SlDocument document;
  if (!document.Load(text, codePage)) {
    client->Handler()->OnError(kPushSlLoadFailed);
    return;
  }
  if (document.Root() != nullptr) {
    client->Handler()->OnServiceLoading(document);
  } else {
    client->Handler()->OnUnreadable("an SL without an element");
  }
}
