#include "markup/dom/node_identities.h"

#include <utility>

namespace {

const WideString kNone;

}  // namespace

const WideString& NodeIdentities::Id(const Node* node) const {
  auto it = m_identities.find(node);
  return it == m_identities.end() ? kNone : *it->second.id;
}

const WideString& NodeIdentities::ClassName(const Node* node) const {
  auto it = m_identities.find(node);
  return it == m_identities.end() ? kNone : *it->second.className;
}

void NodeIdentities::Set(const Node* node, WideString id, WideString className) {
  m_identities[node] = Entry{Keep(std::move(id)), Keep(std::move(className))};
}

void NodeIdentities::Drop(const Node* node) {
  m_identities.erase(node);
  if (m_identities.empty()) m_texts.clear();
}

const WideString* NodeIdentities::Keep(WideString text) { return &*m_texts.insert(std::move(text)).first; }
