/*
 * Finds, for one card, which element supplies each event slot. CollectPass hands an element and
 * its direct children to LookAt, which picks slots by element id and writes them with Put, where a
 * later write replaces an earlier one. The deck goes first and the card second, so slots the card
 * does not fill keep the deck's elements.
 */
#include "markup/document/card_events.h"

#include <cstring>

#include "base/text/ascii_no_case.h"
#include "markup/tree/element.h"

namespace {

struct EventAttribute {
  AttributeId attribute;
  CardEventSources::Slot slot;
};

constexpr EventAttribute kEventAttributes[] = {
    {AttrWmlOntimer, CardEventSources::kOnTimer},
    {AttrWmlOnenterforward, CardEventSources::kOnEnterForward},
    {AttrWmlOnenterbackward, CardEventSources::kOnEnterBackward},
};

struct OnEventType {
  const char* name;
  CardEventSources::Slot slot;
};

constexpr OnEventType kOnEventTypes[] = {
    {"ontimer", CardEventSources::kOnTimer},
    {"timer", CardEventSources::kOnTimer},
    {"onenterforward", CardEventSources::kOnEnterForward},
    {"enterforward", CardEventSources::kOnEnterForward},
    {"onenterbackward", CardEventSources::kOnEnterBackward},
    {"enterbackward", CardEventSources::kOnEnterBackward},
};

// The type must match in case, with or without its "on"; an unknown one leaves the slots as they
// are.
void LookAtOnEvent(CardEventSources& sources, Element* onevent) {
  if (onevent->Parent() && onevent->Parent()->Id() == ElemOption) return;
  const char* type = onevent->GetAttribute(AttrWmlType, "");
  for (const OnEventType& entry : kOnEventTypes) {
    if (std::strcmp(type, entry.name) == 0) {
      sources.Put(entry.slot, onevent);
      return;
    }
  }
}

void LookAt(CardEventSources& sources, Element* element) {
  switch (element->Id()) {
    case ElemBody:
    case ElemWmlCard:
      // The deck's direct children include its cards; without this return the attributes of one
      // card could fill the slots of another.
      if (sources.m_deckPass) return;
      [[fallthrough]];
    case ElemHtml:
    case ElemWml:
    case ElemWmlTemplate:
      for (const EventAttribute& entry : kEventAttributes) {
        if (element->FindAttribute(entry.attribute)) sources.Put(entry.slot, element);
      }
      // A template is a child of the deck, so its own children lie one level below what
      // CollectPass visits.
      if (element->Id() == ElemWmlTemplate) {
        for (const auto& child : element->Children()) {
          if (child->Id() == ElemWmlOnevent) {
            LookAtOnEvent(sources, child.get());
            break;
          }
        }
      }
      return;
    case ElemWmlOnevent:
      LookAtOnEvent(sources, element);
      return;
    case ElemMeta:
      if (EqualsNoCaseAscii(element->GetAttribute(AttrHttpEquiv, ""), "refresh")) {
        sources.Put(CardEventSources::kMetaRefreshEvent, element);
        sources.Put(CardEventSources::kMetaRefreshTimer, element);
      }
      return;
    case ElemWmlTimer:
      sources.Put(CardEventSources::kTimer, element);
      return;
    default:
      return;
  }
}

void CollectPass(CardEventSources& sources, Element* element) {
  if (!element) return;
  LookAt(sources, element);
  for (const auto& child : element->Children()) LookAt(sources, child.get());
}

}  // namespace

// The slots are not emptied first, and a null deck or card is skipped.
void CollectCardEvents(CardEventSources& sources, Element* deck, Element* card) {
  sources.m_deckPass = true;
  CollectPass(sources, deck);
  sources.m_deckPass = false;
  CollectPass(sources, card);
}
