// A walk over the render boxes of a subtree in document order (or, for the
// reverse iterator, in reverse order) that reports each box twice: when it
// enters the box and when it leaves it. It follows the DOM tree and passes
// over nodes without a box while still visiting their children; the start
// node is reported only when it is left, as the last event. A walk can be
// copied, to go back to where it was. Valid while the DOM tree does not
// change.
#pragma once

#include <cstddef>
#include <vector>

class Node;
class RenderBox;

struct BoxEvent {
  RenderBox* box = nullptr;  // null: the walk is over
  bool entering = false;
};

class BoxTreeIterator {
 public:
  explicit BoxTreeIterator(Node* start) { Reset(start); }
  virtual ~BoxTreeIterator() = default;
  BoxTreeIterator(const BoxTreeIterator&) = default;
  BoxTreeIterator& operator=(const BoxTreeIterator&) = default;

  void Reset(Node* start);
  // The next event; its node goes to `node` when given.
  BoxEvent Next(Node** node = nullptr);

 protected:
  BoxTreeIterator(Node* start, bool reverse) : m_reverse(reverse) { Reset(start); }

 private:
  struct Entry {
    Node* node;
    std::size_t visited;  // children visited so far, from the first (or the last)
  };
  std::vector<Entry> m_stack;
  bool m_reverse = false;
};

class BoxTreeReverseIterator : public BoxTreeIterator {
 public:
  explicit BoxTreeReverseIterator(Node* start) : BoxTreeIterator(start, true) {}
};
