// The id and class texts of a document's nodes, converted once when the
// tree is built. Most nodes (every text node) have neither, so the texts
// live here, keyed by node, rather than in a field every node would pay for.
#pragma once

#include <unordered_map>

#include "platform/sys/wide_string.h"

class Node;

struct NodeIdentity {
  WideString id;
  WideString className;
};

class NodeIdentities {
 public:
  // Null for a node without id or class.
  const NodeIdentity* Find(const Node* node) const {
    auto it = m_identities.find(node);
    return it == m_identities.end() ? nullptr : &it->second;
  }
  void Set(const Node* node, NodeIdentity identity) { m_identities[node] = std::move(identity); }
  void Drop(const Node* node) { m_identities.erase(node); }

 private:
  std::unordered_map<const Node*, NodeIdentity> m_identities;
};
