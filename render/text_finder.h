// Find in page across the text boxes of a page: a walk over the render
// tree (forward or backward) that searches one text box after another,
// lets a match run on from one text box into the next across inline phrase
// elements (a, abbr, acronym, b, big, em, i, q, small, span, strong, u),
// checks whole words at the edges of text boxes, and selects the match.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sys/wide_string.h"
#include "render/box_tree_iterator.h"

class Node;
class TextBox;

// A place in the text of a page; no box: no match.
struct TextPosition {
  TextBox* box = nullptr;
  std::int32_t offset = 0;
};

class TextFinder {
 public:
  // `matchStart` and `matchEnd` are the view's last match: the search goes
  // on from it, and a new match is stored there.
  TextFinder(Node& root, WideStringView pattern, bool matchCase, bool wholeWord, bool backward,
             TextPosition& matchStart, TextPosition& matchEnd);
  // True when a match was found, selected and stored.
  bool Run();

 private:
  struct Part {
    TextBox* box;
    std::int32_t position;  // as the box reported it
    std::int32_t length;
  };

  // The walk's next event, passing over the text boxes that no layout
  // placed (those below a node without a box).
  BoxEvent NextEvent(Node** node);
  // Each answers true when the match is complete.
  bool Visit(RenderBox* box, Node* node, bool entering);
  bool SearchIn(TextBox& text);
  // Drops a partial match: the walk goes back to where it began, and the
  // box it began in is searched again after the match's first character.
  void Abandon();
  // After a whole-word match that reaches its box's far edge: whether the
  // next text in the search direction begins with a letter or digit; the
  // text box where the look-ahead stopped goes to `stoppedAt`.
  bool NextIsWordChar(TextBox*& stoppedAt);
  void Complete();
  char16_t EdgeChar(const TextBox& text, bool leading) const;

  WideString m_pattern;
  WideString m_remaining;
  bool m_matchCase;
  bool m_wholeWord;
  bool m_backward;
  TextPosition& m_matchStart;
  TextPosition& m_matchEnd;
  bool m_continuing;
  bool m_partial = false;
  TextPosition m_resume;
  TextBox* m_partialBox = nullptr;
  // A box to search before the walk goes on (kept here, not searched by
  // recursion, so that a long run of boxes needs no deep stack).
  TextBox* m_pending = nullptr;
  bool m_prevIsWordChar = false;
  std::vector<Part> m_parts;
  BoxTreeIterator m_walk;
  BoxTreeIterator m_saved;
};
