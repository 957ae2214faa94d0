// The document's focus order and access keys. A focusable node registers
// its FocusEntry part as a key while the tree loads; the view binds a
// FocusItem to the same key when it prepares the node's box.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "markup/dom/focus_item.h"

class AccessKeyTarget;
class DocumentViewLink;
class FocusManager;
class Node;

class FocusEntry {
 public:
  virtual ~FocusEntry() = default;
  // Takes the tab index from the node's tabindex and joins the order.
  virtual void Register(Node& node, FocusManager& manager);
  std::int32_t GetTabIndex() const { return m_tabIndex; }

 private:
  std::int32_t m_tabIndex = 0;
};

// Holds the access-key character of a node; stands before its
// AccessKeyTarget part.
class PolymorphicBase {
 public:
  virtual ~PolymorphicBase() = default;
  char16_t m_accessKey = 0;
};

class AccessKeyTarget {
 public:
  virtual ~AccessKeyTarget() = default;
  virtual bool Activate() = 0;
};

class FocusManager {
 public:
  void Reset();
  // Empties the order but keeps the items bound to keys: the nodes, and so
  // the keys, stay when the tree only reloads its texts.
  void ClearOrder();
  void Append(FocusEntry* key) { m_keys.push_back(key); }
  // Binds the item to the key, replacing an earlier binding.
  void Add(FocusEntry* key, FocusItem* item) { m_items[key] = item; }
  FocusItem* Find(FocusEntry* key) const;
  FocusItem* Current() const;
  void SetCurrent(FocusEntry* key);
  int GetCurrentIndex() const { return m_current; }
  FocusEntry* GetKeyAt(int index) const;
  std::size_t Size() const { return m_keys.size(); }
  FocusItem* Next(bool sameLine, bool peek) { return Step(+1, sameLine, peek); }
  FocusItem* Previous(bool sameLine, bool peek) { return Step(-1, sameLine, peek); }
  // Positive tab indexes first, ascending; then the rest; ties keep their
  // order. No entry is current afterwards.
  void SortByTabIndex();

 private:
  static constexpr int kNone = -1;
  FocusItem* Step(int direction, bool sameLine, bool peek);
  bool IsCandidate(int index) const;

  std::vector<FocusEntry*> m_keys;
  std::map<FocusEntry*, FocusItem*> m_items;
  int m_current = kNone;
};

// The access-key map and the view the document is shown in.
class ViewLink {
 public:
  void SetView(DocumentViewLink* view) { m_view = view; }
  DocumentViewLink* GetView() const { return m_view; }
  void BindAccessKey(char16_t key, AccessKeyTarget* target) { m_accessKeys[key] = target; }
  AccessKeyTarget* FindAccessKey(char16_t key) const;
  void ClearAccessKeys() { m_accessKeys.clear(); }

  void ScrollIntoView(Node* node);
  void ScrollLines(int n);
  void ScrollToTop();
  void ScrollToBottom();
  void PageUp();
  void PageDown();

 private:
  void PageBy(int direction);

  std::map<char16_t, AccessKeyTarget*> m_accessKeys;
  DocumentViewLink* m_view = nullptr;
};

// Makes the first character of the node's accesskey the holder's key and
// binds it to the target; the last node with a character wins.
void RegisterAccessKey(PolymorphicBase& holder, Node& node, AccessKeyTarget& target);
