// The open elements of the tree builder: the elements that may still take
// content, innermost first. Pages leave thousands of elements open (every
// unclosed p, li or td), so nothing here walks the list: the innermost open
// element of a kind is at hand, and closing an element reaches only the open
// elements below it in the tree. Each operation costs the kinds present, the
// depth of one element or the elements it closes, never the whole list.
#pragma once

#include <cstdint>
#include <vector>

#include "markup/tree/element.h"

class OpenElements {
 public:
  // How the open elements of one kind answer a search.
  enum class Answer { kSkip, kTake, kStop };

  OpenElements();
  // Touches no element: the owner closes all while the tree still exists.
  ~OpenElements() = default;
  OpenElements(const OpenElements&) = delete;
  OpenElements& operator=(const OpenElements&) = delete;

  bool Empty() const { return m_first == 0; }
  Element* Innermost() const { return m_first ? m_entries[m_first].element : nullptr; }
  bool IsOpen(const Element* element) const { return element->m_openSlot != 0; }

  // Puts the element at the front: opens it, or moves it there when open.
  void Open(Element* element);
  // Walks from the innermost element outwards, asking `answer(id, inWml)`
  // of each element's kind: the first element whose kind is taken, or null
  // when a kind that stops the walk comes first or none is taken.
  template <typename AnswerOf>
  Element* Find(AnswerOf answer) const;
  // Closes the element and every open element below it in the tree.
  void Close(Element* element);
  void CloseAll();

 private:
  static constexpr int kKinds = 2 * kElementCount;

  struct Entry {
    Element* element = nullptr;
    std::uint32_t prev = 0, next = 0;          // the whole list, innermost first
    std::uint32_t kindPrev = 0, kindNext = 0;  // the elements of one kind, innermost first
    // The forest of open elements: each hangs from its nearest open ancestor.
    std::uint32_t parent = 0, firstChild = 0, prevSibling = 0, nextSibling = 0;
    std::uint64_t stamp = 0;  // greater for an element put at the front later
    std::uint16_t kind = 0;
  };

  static int KindOf(const Element* element) {
    return 2 * element->Id() + (element->InWmlContext() ? 1 : 0);
  }
  using Link = std::uint32_t Entry::*;
  // The lists run through the entries, each by its own pair of links.
  void PushFront(std::uint32_t& head, std::uint32_t slot, Link prev, Link next);
  void Remove(std::uint32_t& head, std::uint32_t slot, Link prev, Link next);
  std::uint32_t& ChildrenOf(std::uint32_t parent);
  void LinkFront(std::uint32_t slot);
  void Unlink(std::uint32_t slot);
  void AttachTo(std::uint32_t parent, std::uint32_t slot);
  void Detach(std::uint32_t slot);
  std::uint32_t NearestOpenAncestor(const Element* element) const;
  void Release(std::uint32_t slot);

  std::vector<Entry> m_entries;  // slot 0 stands for none
  std::vector<std::uint32_t> m_free;
  std::uint32_t m_first = 0;
  std::uint64_t m_stamp = 0;
  std::uint32_t m_roots = 0;  // the open elements without an open ancestor
  std::uint32_t m_kindFirst[kKinds] = {};
  std::vector<int> m_presentKinds;  // the kinds with an open element, in no order
  int m_kindPlace[kKinds] = {};     // each present kind's index in m_presentKinds
  std::vector<std::uint32_t> m_pending;
};

template <typename AnswerOf>
Element* OpenElements::Find(AnswerOf answer) const {
  // The element that decides the walk is the innermost one among the
  // innermost elements of the kinds that decide.
  const Entry* best = nullptr;
  bool take = false;
  for (int kind : m_presentKinds) {
    const Entry& entry = m_entries[m_kindFirst[kind]];
    const Answer a = answer(entry.element->Id(), entry.element->InWmlContext());
    if (a == Answer::kSkip || (best && best->stamp > entry.stamp)) continue;
    best = &entry;
    take = a == Answer::kTake;
  }
  return take ? best->element : nullptr;
}
