#include "forms/nodes/clear_password_question.h"

#include <functional>

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "forms/nodes/input_node.h"
#include "forms/nodes/typed_password_texts.h"
#include "markup/document/document.h"
#include "markup/document/variables.h"
#include "markup/tree/element.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

namespace {

constexpr UINT kCaptionId = 1154;
constexpr UINT kAddressLeadId = 1155;
constexpr UINT kQuestionId = 1156;

bool HoldsPassword(const std::vector<Node*>& controls) {
  for (Node* control : controls) {
    const auto* input = dynamic_cast<const InputNode*>(control);
    if (input != nullptr && input->GetTypeCode() == kInputPassword && !input->GetCurrentValue().empty()) return true;
  }
  return false;
}

WideString Text(UINT id) {
  LPCWSTR text = LoadResourceString(id);
  return text != nullptr ? WideString(text) : WideString();
}

// A request from `page` to `address` that `carriesPassword` says holds a
// password: from an https page to a plain http address, as the user answers.
std::optional<SubmittedPassword> Guard(const Document& page, std::string_view address,
                                       const std::function<bool()>& carriesPassword) {
  if (!carriesPassword()) return SubmittedPassword::kNone;
  if (page.GetUrl().Scheme() != UrlScheme::Https) return SubmittedPassword::kTyped;
  Url target(page.GetUrl());
  if (!target.Resolve(address, true)) return SubmittedPassword::kTyped;
  const UrlScheme scheme = target.Scheme();
  if (scheme == UrlScheme::Https) return SubmittedPassword::kSecure;
  if (scheme != UrlScheme::Http) return SubmittedPassword::kTyped;
  const char* whole = target.GetPart(UrlPart::Whole);
  if (!MaySendPasswordInClear(whole != nullptr ? whole : "")) return std::nullopt;
  return SubmittedPassword::kTyped;
}

// An attribute of a deck element as the tasks read it.
WideString AttributeText(const Element& element, AttributeId id, std::uint32_t codePage) {
  return NarrowToWide(element.GetAttribute(id, ""), codePage, true);
}

// Gives every variable a password input of the deck writes to the empty
// value in `blank`.
void BlankPasswordVariables(const Element& root, std::uint32_t codePage, VariableContext& blank) {
  ForEachPasswordVariable(root, codePage, [&](const WideString& variable) { blank.Set(variable, WideStringView()); });
}

// Whether the go's address or a postfield reads otherwise once the deck's
// password variables are empty, its setvars assigned again from those.
bool GoCarriesPassword(const Document& page, const Element& go, const VariableContext* formVariables) {
  const ParseTreeBuilder* tree = page.GetParseTree();
  if (tree == nullptr || tree->GetRoot() == nullptr) return false;
  const std::uint32_t codePage = page.GetEffectiveCodePage();
  const VariableContext& variables = page.GetVariables();
  VariableContext blank = formVariables != nullptr ? *formVariables : VariableContext();
  BlankPasswordVariables(*tree->GetRoot(), codePage, blank);
  auto sent = [&](const Element& element, AttributeId id) {
    return SubstituteVariables(AttributeText(element, id, codePage), formVariables, variables);
  };
  auto blanked = [&](const Element& element, AttributeId id) {
    return SubstituteVariables(AttributeText(element, id, codePage), &blank, variables);
  };
  for (const auto& child : go.Children()) {
    if (child->Id() != ElemWmlSetvar) continue;
    const WideString name = sent(*child, AttrName);
    if (!name.empty()) blank.Set(name, blanked(*child, AttrValue));
  }
  if (sent(go, AttrHref) != blanked(go, AttrHref)) return true;
  for (const auto& child : go.Children()) {
    if (child->Id() == ElemWmlPostfield && !AttributeText(*child, AttrName, codePage).empty() &&
        sent(*child, AttrValue) != blanked(*child, AttrValue))
      return true;
  }
  return false;
}

}  // namespace

std::optional<SubmittedPassword> GuardPasswords(const Document& page, const std::vector<Node*>& controls,
                                                std::string_view action) {
  return Guard(page, action, [&] { return HoldsPassword(controls); });
}

std::optional<SubmittedPassword> GuardGoPasswords(const Document& page, const Element& go,
                                                  const VariableContext* formVariables, std::string_view address) {
  return Guard(page, address, [&] { return GoCarriesPassword(page, go, formVariables); });
}

bool MaySendPasswordInClear(std::string_view address) {
  const WideString question = Text(kAddressLeadId) + u"\r\n\r\n" + platform::ToWide(std::string(address)) +
                              u"\r\n\r\n" + Text(kQuestionId);
  return MessageBoxW(GetActiveWindow(), question.c_str(), Text(kCaptionId).c_str(),
                     MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}
