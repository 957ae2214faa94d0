#include "markup/tree/open_elements.h"

namespace {

bool IsBelow(const Element* element, const Element* ancestor) {
  for (const Element* e = element->Parent(); e && e->Depth() >= ancestor->Depth(); e = e->Parent())
    if (e == ancestor) return true;
  return false;
}

}  // namespace

OpenElements::OpenElements() : m_entries(1) {}

void OpenElements::PushFront(std::uint32_t& head, std::uint32_t slot, Link prev, Link next) {
  m_entries[slot].*prev = 0;
  m_entries[slot].*next = head;
  if (head) m_entries[head].*prev = slot;
  head = slot;
}

void OpenElements::Remove(std::uint32_t& head, std::uint32_t slot, Link prev, Link next) {
  const Entry& entry = m_entries[slot];
  if (entry.*prev) m_entries[entry.*prev].*next = entry.*next;
  else head = entry.*next;
  if (entry.*next) m_entries[entry.*next].*prev = entry.*prev;
}

void OpenElements::LinkFront(std::uint32_t slot) {
  Entry& entry = m_entries[slot];
  entry.stamp = ++m_stamp;
  PushFront(m_first, slot, &Entry::prev, &Entry::next);
  if (m_kindFirst[entry.kind] == 0) {
    m_kindPlace[entry.kind] = static_cast<int>(m_presentKinds.size());
    m_presentKinds.push_back(entry.kind);
  }
  PushFront(m_kindFirst[entry.kind], slot, &Entry::kindPrev, &Entry::kindNext);
}

void OpenElements::Unlink(std::uint32_t slot) {
  const int kind = m_entries[slot].kind;
  Remove(m_first, slot, &Entry::prev, &Entry::next);
  Remove(m_kindFirst[kind], slot, &Entry::kindPrev, &Entry::kindNext);
  if (m_kindFirst[kind] == 0) {
    // The kind is gone: the last present kind takes its place.
    const int place = m_kindPlace[kind];
    const int last = m_presentKinds.back();
    m_presentKinds[place] = last;
    m_kindPlace[last] = place;
    m_presentKinds.pop_back();
  }
}

std::uint32_t& OpenElements::ChildrenOf(std::uint32_t parent) {
  return parent ? m_entries[parent].firstChild : m_roots;
}

void OpenElements::AttachTo(std::uint32_t parent, std::uint32_t slot) {
  m_entries[slot].parent = parent;
  PushFront(ChildrenOf(parent), slot, &Entry::prevSibling, &Entry::nextSibling);
}

void OpenElements::Detach(std::uint32_t slot) {
  Remove(ChildrenOf(m_entries[slot].parent), slot, &Entry::prevSibling, &Entry::nextSibling);
}

std::uint32_t OpenElements::NearestOpenAncestor(const Element* element) const {
  for (const Element* e = element->Parent(); e; e = e->Parent())
    if (e->m_openSlot) return e->m_openSlot;
  return 0;
}

void OpenElements::Open(Element* element) {
  if (const std::uint32_t slot = element->m_openSlot) {
    Unlink(slot);
    LinkFront(slot);
    return;
  }
  std::uint32_t slot;
  if (!m_free.empty()) {
    slot = m_free.back();
    m_free.pop_back();
    m_entries[slot] = Entry{};
  } else {
    slot = static_cast<std::uint32_t>(m_entries.size());
    m_entries.emplace_back();
  }
  m_entries[slot].element = element;
  m_entries[slot].kind = static_cast<std::uint16_t>(KindOf(element));
  element->m_openSlot = slot;
  LinkFront(slot);
  // An element opened again (the body or the head) takes in the open
  // elements below it. Only those hung from no open element can be, and
  // they are few: an element opens without an open ancestor only right
  // after the builder closed all, or when it is the body or head again.
  if (!element->Children().empty()) {
    for (std::uint32_t root = m_roots, next; root; root = next) {
      next = m_entries[root].nextSibling;
      if (IsBelow(m_entries[root].element, element)) {
        Detach(root);
        AttachTo(slot, root);
      }
    }
  }
  AttachTo(NearestOpenAncestor(element), slot);
}

void OpenElements::Release(std::uint32_t slot) {
  m_entries[slot].element->m_openSlot = 0;
  m_entries[slot].element = nullptr;
  m_free.push_back(slot);
}

void OpenElements::Close(Element* element) {
  const std::uint32_t top = element->m_openSlot;
  if (!top) return;
  Detach(top);
  m_pending.assign(1, top);
  while (!m_pending.empty()) {
    const std::uint32_t slot = m_pending.back();
    m_pending.pop_back();
    for (std::uint32_t child = m_entries[slot].firstChild; child; child = m_entries[child].nextSibling)
      m_pending.push_back(child);
    Unlink(slot);
    Release(slot);
  }
}

void OpenElements::CloseAll() {
  for (std::uint32_t slot = m_first; slot; slot = m_entries[slot].next) m_entries[slot].element->m_openSlot = 0;
  m_entries.resize(1);
  m_free.clear();
  m_first = 0;
  m_roots = 0;
  for (int kind : m_presentKinds) m_kindFirst[kind] = 0;
  m_presentKinds.clear();
}
