// Activation of links and WML task elements: go (with setvar and postfield),
// prev, refresh and noop, and the onpick of an option.
#include <string>

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "controller/browser_controller.h"
#include "forms/encoding/encoding_failure.h"
#include "forms/encoding/form_encoder.h"
#include "forms/nodes/clear_password_question.h"
#include "markup/document/document.h"
#include "markup/dom/anchor_node.h"
#include "markup/dom/form_links.h"
#include "markup/tree/element.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

namespace {

constexpr UINT kVariablesFullCaption = 1044;
constexpr UINT kVariablesFullText = 1045;

// An attribute of a task element as wide text, character references decoded.
WideString AttributeText(const Element& element, AttributeId id, std::uint32_t codePage) {
  return NarrowToWide(element.GetAttribute(id, ""), codePage, true);
}

Element* FirstChild(const Element& parent, bool (*wanted)(const Element&)) {
  for (const auto& child : parent.Children()) {
    if (wanted(*child)) return child.get();
  }
  return nullptr;
}

bool IsNavigationTask(const Element& element) {
  const ElementId id = element.Id();
  return id == ElemWmlGo || id == ElemWmlPrev || id == ElemWmlRefresh;
}

bool IsPostfield(const Element& element) { return element.Id() == ElemWmlPostfield; }

// Whether `address` names a card (a fragment) of the deck at `deck`.
bool NamesCardOfDeck(const Url& deck, const std::string& address) {
  Url target(deck);
  if (!target.Set(address, true)) return false;
  const char* fragment = target.GetPart(UrlPart::Fragment);
  return fragment != nullptr && *fragment != 0 && Url::Equals(target, deck);
}

bool IsOnPickEvent(const Element& element) {
  return element.Id() == ElemWmlOnevent && std::string_view(element.GetAttribute(AttrType, "")) == "onpick";
}

}  // namespace

VariableContext* FindFormVariables(Node* node) {
  for (Node* at = node; at != nullptr; at = at->GetParentNode()) {
    const ElementId id = at->GetElementId();
    const bool control = at == node && (id == ElemInput || id == ElemSelect || id == ElemTextarea);
    if (!control && id != ElemForm) continue;
    auto* owner = dynamic_cast<FormVariablesOwner*>(at);
    if (owner != nullptr) return owner->GetFormVariables();
    if (control) continue;  // a control without its form link: look for the enclosing form
    return nullptr;
  }
  return nullptr;
}

void BrowserController::ActivateElement(Node* element, int) {
  if (element == nullptr) return;
  // The user chose it: whatever it opens starts a new chain.
  m_automaticNavigations = 0;
  switch (element->GetElementId()) {
    case ElemA:
    case ElemArea:
    case ElemFrame:
      if (auto* anchor = dynamic_cast<AnchorNode*>(element)) OpenLink(anchor->GetHref());
      return;
    case ElemOption: {
      Element* option = element->GetElement();
      if (option == nullptr) return;
      const WideString onPick = AttributeText(*option, AttrWmlOnpick, m_document->GetEffectiveCodePage());
      if (!onPick.empty()) {
        OpenLink(onPick);
      } else if (Element* event = FirstChild(*option, IsOnPickEvent)) {
        ExecuteTask(event, FindFormVariables(element));
      }
      return;
    }
    case ElemWmlAnchor:
    case ElemWmlDo:
      RunElementTask(element);
      return;
    default:
      return;
  }
}

void BrowserController::OpenLink(const WideString& href) {
  // An address into which the variables would insert more than a value may
  // hold, or a value that stands for a field's text too long to keep, is
  // not opened cut: it would send the field empty, or another address.
  SubstitutionRoom room;
  const WideString url = SubstituteVariables(href, nullptr, m_document->GetVariables(), &room);
  if (room.cut) {
    ShowVariablesFull();
    return;
  }
  OpenUrl(url, true, 0);
}

void BrowserController::RunElementTask(Node* node) {
  if (node == nullptr || node->GetElement() == nullptr) return;
  ExecuteTask(node->GetElement(), FindFormVariables(node));
}

int BrowserController::ExecuteTask(Element* task, VariableContext* formVariables) {
  if (task == nullptr) return 0;
  Element* action = FirstChild(*task, IsNavigationTask);
  if (action == nullptr) return 0;
  StopPageTimers();

  const std::uint32_t codePage = m_document->GetEffectiveCodePage();
  VariableContext& variables = m_document->GetVariables();
  // A text into which the variables would insert more than a value may
  // hold, or a value the variables cannot take, ends the task: the user
  // hears why nothing happens, and the page stays as it is.
  bool cut = false;
  auto substitute = [&](WideStringView text) {
    SubstitutionRoom room;
    WideString result = SubstituteVariables(text, formVariables, variables, &room);
    cut = cut || room.cut;
    return result;
  };
  auto substituted = [&](const Element& element, AttributeId id) {
    return substitute(AttributeText(element, id, codePage));
  };
  // Every assignment lands before the task acts, so its postfields and
  // address already see the new values.
  for (const auto& child : action->Children()) {
    if (child->Id() != ElemWmlSetvar) continue;
    const WideString name = AttributeText(*child, AttrName, codePage);
    if (name.empty()) continue;
    const WideString variable = substitute(name);
    const WideString value = substituted(*child, AttrValue);
    if (cut || !variables.Set(variable, value)) return ShowVariablesFull();
  }

  switch (action->Id()) {
    case ElemWmlGo: {
      const WideString href = substituted(*action, AttrHref);
      if (cut) return ShowVariablesFull();
      if (href.empty()) return 0;
      std::string contentType = action->GetAttribute(AttrEnctype, FormEncoder::kUrlEncodedType);
      const std::string_view method = action->GetAttribute(AttrMethod, "");
      if (FormEncoder::IsMultipart(contentType) && method == "get") return 0;
      const std::string address = WideToNarrow(href, 0);
      // Another card of the deck shown, with nothing to send, is shown as a
      // link's fragment is: fetching the deck again would lose the answer of
      // a POST, and a card entered again and again would ask the server each time.
      if (method != "post" && FirstChild(*action, IsPostfield) == nullptr &&
          NamesCardOfDeck(m_loader->Current().GetUrl(), address)) {
        OpenUrl(href, true, 0);
        return 1;
      }
      std::string body;
      std::unique_ptr<FormEncoder> encoder = FormEncoder::Create(contentType, codePage, body);
      CollectPostfields(codePage, *encoder, action, formVariables, variables);
      if (encoder->Failed()) {
        ShowFormEncodingFailure(encoder->GetError());
        return 0;
      }
      if (AddressTooLong(address.size())) return 0;
      const std::optional<SubmittedPassword> password =
          GuardGoPasswords(*m_document, *action, formVariables, address);
      if (!password) return 0;
      // Only the exact lower-case method posts; "POST" is sent as GET.
      return SubmitRequest(address.c_str(), contentType.c_str(), body.data(), body.size(), method == "post", *password)
                 ? 1
                 : 0;
    }
    case ElemWmlPrev:
      return Back() ? 1 : 0;
    default:
      ReenterCard();
      return 1;
  }
}

void BrowserController::CollectPostfields(std::uint32_t codePage, FormEncoder& encoder, Element* go,
                                          VariableContext* formVariables, VariableContext& documentVariables) {
  for (const auto& child : go->Children()) {
    if (child->Id() != ElemWmlPostfield) continue;
    const WideString name = AttributeText(*child, AttrName, codePage);
    if (name.empty()) continue;
    SubstitutionRoom nameRoom, valueRoom;
    const WideString field = SubstituteVariables(name, formVariables, documentVariables, &nameRoom);
    const WideString value =
        SubstituteVariables(AttributeText(*child, AttrValue, codePage), formVariables, documentVariables, &valueRoom);
    if (nameRoom.cut || valueRoom.cut) {
      encoder.AddUnsendableField(name);
    } else {
      encoder.AddField(field, value);
    }
  }
  encoder.Finish();
}

int BrowserController::ShowVariablesFull() {
  MessageBoxW(GetActiveWindow(), LoadResourceString(kVariablesFullText), LoadResourceString(kVariablesFullCaption),
              MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

void BrowserController::ReenterCard() {
  RememberFocus(true);
  const char* fragment = m_loader->Current().GetUrl().GetPart(UrlPart::Fragment);
  const std::string name = fragment != nullptr ? fragment : "";
  m_loader->Events().Post(kEventReenterCard, name.c_str(), static_cast<std::uint32_t>(name.size() + 1));
  PostMessageW(HostWindow(), kMessageLoaderEvents, 0, 0);
}
