// The elements that carry a card's intrinsic events: ontimer, onenterforward
// and onenterbackward (attributes or onevent elements), the card's timer and
// a meta refresh. The deck level is collected first so the card overrides it.
#pragma once

#include <array>

class Element;

class CardEventSources {
 public:
  enum Slot : int {
    kOnTimer = 0,
    kOnEnterForward = 1,
    kOnEnterBackward = 2,
    kMetaRefreshEvent = 3,
    kTimer = 4,
    kMetaRefreshTimer = 5,
    kSlotCount = 6,
  };

  void Clear() { m_slots.fill(nullptr); }
  Element* Get(Slot slot) const { return m_slots[slot]; }
  void Put(Slot slot, Element* element) { m_slots[slot] = element; }

  bool m_deckPass = false;

 private:
  std::array<Element*, kSlotCount> m_slots{};
};

// Collects from `deck` (with the deck-pass flag) and then from `card`, each
// element itself and its direct children.
void CollectCardEvents(CardEventSources& sources, Element* deck, Element* card);
