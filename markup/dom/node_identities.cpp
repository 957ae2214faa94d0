/*
 * Keeps equal id and class texts once in a set and counts the identities made, so that dropping
 * the last one empties the set.
 */
#include "markup/dom/node_identities.h"

#include <utility>

std::unique_ptr<NodeIdentities::Identity> NodeIdentities::Make(WideString id, WideString className) {
  auto identity = std::make_unique<Identity>(Identity{Keep(std::move(id)), Keep(std::move(className))});
  ++m_identities;
  return identity;
}

void NodeIdentities::Drop(std::unique_ptr<Identity>& identity) {
  if (identity == nullptr) return;
  identity.reset();
  if (--m_identities == 0) m_texts.clear();
}

// For a text already held, insert returns the existing entry, so equal texts share one address.
const WideString* NodeIdentities::Keep(WideString text) { return &*m_texts.insert(std::move(text)).first; }
