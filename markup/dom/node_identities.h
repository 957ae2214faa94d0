// The id and class texts of a document's nodes, converted once when the
// tree is built. Most nodes (every text node) have neither, so the texts
// live here, keyed by node, rather than in a field every node would pay for;
// and a page repeats a few class names over thousands of nodes, so each
// distinct text is kept once.
#pragma once

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/sys/wide_string.h"

class Node;

class NodeIdentities {
 public:
  // The node's id and class texts; empty for a node without them.
  const WideString& Id(const Node* node) const;
  const WideString& ClassName(const Node* node) const;
  // An entry set again is replaced in place.
  void Set(const Node* node, WideString id, WideString className);
  // The texts go with the last node that has any, so that a document's
  // texts do not outlive its node tree.
  void Drop(const Node* node);
  // The distinct texts held, for tests.
  std::size_t KeptTexts() const { return m_texts.size(); }

 private:
  struct Entry {
    const WideString* id;
    const WideString* className;
  };
  struct TextHash {
    std::size_t operator()(const WideString& text) const { return std::hash<WideStringView>()(text); }
  };

  const WideString* Keep(WideString text);

  // Node-based: a kept text stays where it is while more are added.
  std::unordered_set<WideString, TextHash> m_texts;
  std::unordered_map<const Node*, Entry> m_identities;
};
