// The card's intrinsic events (ontimer, onenterforward, onenterbackward),
// its WML timer and the meta refresh of a page.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/tables/element_tables.h"
#include "base/text/text_conversion.h"
#include "controller/browser_controller.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "markup/tree/element.h"

namespace {

constexpr std::int32_t kTimerTaskCard = CardEventSources::kOnTimer;
constexpr std::int32_t kTimerTaskRefresh = CardEventSources::kMetaRefreshEvent;
constexpr std::uint32_t kPacedTimerDelay = 1000;

// The leading decimal number of a text, as the C library reads it (blanks
// and a sign first; no digits reads as 0), kept within 32 bits.
long LeadingNumber(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return std::clamp<long>(value, INT_MIN, INT_MAX);
}

UINT Milliseconds(long count, long unit) {
  return static_cast<UINT>(std::min<long long>(static_cast<long long>(count) * unit, 0x7FFFFFFF));
}

AttributeId EventAttribute(int index) {
  switch (index) {
    case CardEventSources::kOnTimer:
      return AttrWmlOntimer;
    case CardEventSources::kOnEnterForward:
      return AttrWmlOnenterforward;
    case CardEventSources::kOnEnterBackward:
      return AttrWmlOnenterbackward;
    default:
      return AttrUnknown;
  }
}

}  // namespace

std::string MetaRefreshUrl(Element* meta) {
  if (meta == nullptr) return std::string();
  const std::string_view content = meta->GetAttribute(AttrContent, "");
  const std::size_t semicolon = content.find(';');
  if (semicolon == std::string_view::npos) return std::string();
  const std::string after(content.substr(semicolon + 1));
  const char* url = FindNoCase(after.c_str(), "url=");
  std::string_view result = url != nullptr ? std::string_view(url + 4) : std::string_view(after);
  if (result.size() > 1 && result.front() == '\'' && result.back() == '\'') {
    result = result.substr(1, result.size() - 2);
  }
  return std::string(result);
}

int BrowserController::RunCardEvent(int index) {
  NodeTree* tree = m_document->GetNodeTree();
  if (tree == nullptr || index < 0 || index >= CardEventSources::kSlotCount) return 0;
  Element* source = tree->GetCardEvents().Get(static_cast<CardEventSources::Slot>(index));
  if (source == nullptr) return 0;
  const std::uint32_t codePage = m_document->GetEffectiveCodePage();
  switch (source->Id()) {
    case ElemBody:
    case ElemHtml:
    case ElemWml:
    case ElemWmlCard:
    case ElemWmlTemplate: {
      const AttributeId attribute = EventAttribute(index);
      if (attribute == AttrUnknown) return 0;
      // Event addresses are opened as written: their variables are not substituted.
      const WideString url = NarrowToWide(source->GetAttribute(attribute, ""), codePage, true);
      if (url.empty()) return 0;
      StopPageTimers();
      OpenUrl(url, true, 0);
      return OpensPage(url) ? 1 : 0;
    }
    case ElemMeta: {
      StopPageTimers();
      const std::string url = MetaRefreshUrl(source);
      if (url.empty()) {
        Reload(0, 0);
        return 1;
      }
      const WideString wide = NarrowToWide(url, codePage, true);
      if (wide.empty()) return 0;
      OpenUrl(wide, true, 0);
      return OpensPage(wide) ? 1 : 0;
    }
    case ElemWmlOnevent:
      return ExecuteTask(source, nullptr);
    default:
      return 0;
  }
}

bool BrowserController::PostEntryEvent(bool isNew, const char* name) {
  m_entryTimer.Stop();
  NodeTree* tree = m_document->GetNodeTree();
  if (tree == nullptr) return false;
  const bool backward = m_loader->GetFetcher().m_historyMove != 0;
  const auto index = backward ? CardEventSources::kOnEnterBackward : CardEventSources::kOnEnterForward;
  if (tree->GetCardEvents().Get(index) == nullptr) return false;
  m_entryIsNew = isNew;
  m_entryCard = name != nullptr ? name : "";
  // Run inside the pump, an event that shows a card of the deck again (or
  // one that comes from the cache) would be pumped at once, card after card,
  // and no key, quit or paint would get through.
  m_entryTimer.Start(0, index);
  return m_entryTimer.IsRunning();
}

bool BrowserController::StartPageTimers(bool isNew) {
  NodeTree* tree = m_document->GetNodeTree();
  if (tree == nullptr) return false;
  const CardEventSources& events = tree->GetCardEvents();
  bool started = false;
  if (Element* timer = events.Get(CardEventSources::kTimer)) {
    // The value counts tenths of a second and may be given by a variable.
    const WideString value =
        SubstituteVariables(NarrowToWide(timer->GetAttribute(AttrValue, ""), m_document->GetEffectiveCodePage(), true),
                            nullptr, m_document->GetVariables());
    const long tenths = LeadingNumber(WideToNarrow(value, 0).c_str());
    if (tenths >= 1) {
      m_cardTimer.Start(Milliseconds(tenths, 100), kTimerTaskCard);
      started = true;
    }
  }
  // Card changes within a deck never arm the meta refresh.
  if (isNew) return started;
  if (Element* meta = events.Get(CardEventSources::kMetaRefreshTimer)) {
    const char* content = meta->GetAttribute(AttrContent, nullptr);
    const long seconds = content != nullptr ? LeadingNumber(content) : -1;
    if (seconds >= 0) {
      m_refreshTimer.Start(Milliseconds(seconds, 1000), kTimerTaskRefresh);
      return true;
    }
  }
  return started;
}

void BrowserController::StopPageTimers() {
  m_cardTimer.Stop();
  m_refreshTimer.Stop();
  m_entryTimer.Stop();
}

bool BrowserController::AnyTimerRunning() {
  return m_cardTimer.IsRunning() || m_refreshTimer.IsRunning() || m_entryTimer.IsRunning();
}

void BrowserController::RunTimerTask(std::int32_t task, std::uint32_t delay) {
  // A pause of a second or more is the page's pace, like a key press; what
  // comes sooner is the page moving on by itself, and what comes at once
  // may be a chain with no end.
  const Mover mover = delay == 0 ? Mover::kPageAtOnce : delay < kPacedTimerDelay ? Mover::kPageTimer : Mover::kUser;
  AutomaticRun run(*this, mover);
  if (task == CardEventSources::kOnEnterForward || task == CardEventSources::kOnEnterBackward) {
    const std::string card = m_entryCard;
    if (RunCardEvent(task) == 0) RenderCard(m_entryIsNew, card.c_str());
    return;
  }
  if (RunCardEvent(task) == 1) return;
  if (AnyTimerRunning()) return;
  if (!LoaderBusy()) OnIdle();
}
