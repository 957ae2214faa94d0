#include "markup/dom/anchor_node.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "platform/sys/codepage.h"
#include "style/computed_style.h"
#include "style/style_sheet_set.h"

namespace {
constexpr int kTextCursor = 14;
}

void AnchorNode::ReadHref() { m_href.Assign(ReadText(AttrHref)); }

void AnchorNode::ComputeOwnStyle() {
  ReplaceStyle(m_document->GetStyleSheetSet()->ComputeStyle(*this, CssMedia::kHandheld));
}

void AnchorNode::UpdateStyle() {
  // The link state depends on href, which the tree reads only after the
  // first style; read it first so a link looks like one from the start.
  ReadHref();
  ComputeOwnStyle();
  AddStyleState(IsVisited() ? StyleState::kVisited : StyleState::kLink);
  if (!IsLink()) SetStyleCursor(kTextCursor);
}

void AnchorNode::Load() {
  ReadHref();
  RegisterAccessKey(*this, *this, *this);
  if (IsLink()) FocusEntry::Register(*this, *m_document->GetFocusManager());
}

bool AnchorNode::IsVisited() const {
  const WideString href = SubstituteVariables(m_href.View(), nullptr, m_document->GetVariables());
  if (href.empty()) return false;
  DocumentOwner* owner = m_document->GetOwner();
  if (!owner) return false;
  // Most links of a big page are not in the store: one whose address shows
  // how the resolved one ends is found so without resolving it. An ASCII
  // reference resolves to an ASCII address, which every code page writes alike.
  if (std::all_of(href.begin(), href.end(), [](char16_t c) { return c < 0x80; })) {
    const std::string reference(href.begin(), href.end());
    const std::optional<std::string_view> piece = Url::ResolvedLastPiece(reference);
    if (piece && !owner->MayBeVisited(*piece)) return false;
  }
  // The store holds addresses in the page's code page. An ASCII address is
  // the same in UTF-8 and in the code pages the shortcut takes; any other
  // goes through the page's conversion.
  std::string url = m_document->ResolveUrlBytes(href, false);
  const UINT codePage = m_document->GetEffectiveCodePage();
  const bool ascii = std::all_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii || (codePage != CP_UTF8 && codePage != CP_ACP)) url = WideToNarrow(NarrowToWide(url, 0), codePage);
  return !url.empty() && owner->IsVisited(url.c_str());
}

bool AnchorNode::Activate() {
  FocusManager* focus = m_document->GetFocusManager();
  FocusItem* previous = focus->Current();
  focus->SetCurrent(this);
  m_document->GetViewLink()->ScrollIntoView(this);
  if (previous) previous->Blur(false);
  SetFocused(true);
  if (DocumentOwner* owner = m_document->GetOwner()) owner->ActivateElement(this, 0);
  return true;
}

void AreaNode::UpdateStyle() {
  ReadHref();
  ComputeOwnStyle();
  if (!IsLink()) SetStyleCursor(0);
}

void AreaNode::ReadHref() {
  AnchorNode::ReadHref();
  const std::optional<ElementAttribute> nohref = m_element->FindAttribute(AttrNohref);
  if (nohref && nohref->value == "nohref") m_href.Assign({});
}

void BodyNode::Load() {
  m_newContext = GetElementId() == ElemBody ? 1 : (m_element->GetBoolAttribute(AttrWmlNewcontext, false) ? 1 : 0);
  m_onEnterForward = ReadText(AttrWmlOnenterforward);
  m_onEnterBackward = ReadText(AttrWmlOnenterbackward);
  m_onTimer = ReadText(AttrWmlOntimer);
  m_title = ReadText(AttrTitle);
}

void BodyNode::Refresh() {
  // Only entering the card clears the context; refreshing the tree (the
  // refresh task, a forced charset) keeps variables just set.
  if (m_newContext && m_document->IsEnteringCard()) m_document->GetVariables().Clear();
}
