// The id and class texts of a document's nodes, converted once when the
// tree is built. Most nodes have neither: an element node that has some
// holds an identity made here (a text node never has one), and a page
// repeats a few class names over thousands of nodes, so each distinct text
// is kept once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>

#include "platform/sys/wide_string.h"

class NodeIdentities {
 public:
  struct Identity {
    const WideString* id;
    const WideString* className;
  };

  // The identity of a node with these texts.
  std::unique_ptr<Identity> Make(WideString id, WideString className);
  // A node's identity goes: the texts go with the last one, so that a
  // document's texts do not outlive its node tree.
  void Drop(std::unique_ptr<Identity>& identity);
  // The distinct texts held, for tests.
  std::size_t KeptTexts() const { return m_texts.size(); }

 private:
  struct TextHash {
    std::size_t operator()(const WideString& text) const { return std::hash<WideStringView>()(text); }
  };

  const WideString* Keep(WideString text);

  // Node-based: a kept text stays where it is while more are added.
  std::unordered_set<WideString, TextHash> m_texts;
  std::size_t m_identities = 0;
};
