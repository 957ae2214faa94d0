#include "render/text_finder.h"

#include "markup/dom/node.h"
#include "render/text_box.h"

namespace {

bool IsPhraseElement(const Node* node) {
  if (node == nullptr) return false;
  switch (node->GetElementId()) {
    case ElemA: case ElemAbbr: case ElemAcronym: case ElemB: case ElemBig: case ElemEm: case ElemI: case ElemQ:
    case ElemSmall: case ElemSpan: case ElemStrong: case ElemU:
      return true;
    default:
      return false;
  }
}

BoxTreeIterator MakeWalk(Node& root, bool backward) {
  return backward ? BoxTreeReverseIterator(&root) : BoxTreeIterator(&root);
}

}  // namespace

TextFinder::TextFinder(Node& root, WideStringView pattern, bool matchCase, bool wholeWord, bool backward,
                       TextPosition& matchStart, TextPosition& matchEnd)
    : m_pattern(pattern),
      m_remaining(pattern),
      m_matchCase(matchCase),
      m_wholeWord(wholeWord),
      m_backward(backward),
      m_matchStart(matchStart),
      m_matchEnd(matchEnd),
      m_continuing(matchStart.box != nullptr),
      m_resume(backward ? matchEnd : matchStart),
      m_walk(MakeWalk(root, backward)),
      m_saved(m_walk) {}

bool TextFinder::Run() {
  // An empty pattern finds nothing (there is no first character to look for).
  if (m_pattern.empty()) return false;
  for (;;) {
    if (TextBox* pending = m_pending) {
      m_pending = nullptr;
      if (SearchIn(*pending)) return true;
      continue;
    }
    Node* node = nullptr;
    const BoxEvent event = NextEvent(&node);
    if (event.box == nullptr) {
      if (!m_partial) return false;
      Abandon();
      continue;
    }
    if (Visit(event.box, node, event.entering)) return true;
  }
}

BoxEvent TextFinder::NextEvent(Node** node) {
  for (;;) {
    const BoxEvent event = m_walk.Next(node);
    // The walk passes through nodes without boxes into their subtrees; text
    // boxes there were never laid out and are not on the page.
    auto* text = dynamic_cast<TextBox*>(event.box);
    if (text == nullptr || text->GetContainingBlock() != nullptr) return event;
  }
}

char16_t TextFinder::EdgeChar(const TextBox& text, bool leading) const {
  const WideStringView chars = text.GetText();
  if (chars.empty()) return 0;
  return leading != m_backward ? chars.front() : chars.back();
}

bool TextFinder::Visit(RenderBox* box, Node* node, bool entering) {
  if (m_continuing) {
    if (box != static_cast<RenderBox*>(m_resume.box)) return false;
    m_continuing = false;
  }
  auto* text = dynamic_cast<TextBox*>(box);
  if (text == nullptr) {
    if (!IsPhraseElement(node)) {
      m_prevIsWordChar = false;
      if (m_partial) Abandon();
    }
    return false;
  }
  if (m_wholeWord) {
    if (text->GetText().empty()) {
      m_prevIsWordChar = false;
    } else if (!entering || m_prevIsWordChar) {
      m_prevIsWordChar = platform::IsAlnum16(EdgeChar(*text, entering));
    }
  }
  return entering && SearchIn(*text);
}

bool TextFinder::SearchIn(TextBox& text) {
  TextSearch search;
  search.pattern = m_remaining;
  search.backward = m_backward;
  search.matchCase = m_matchCase;
  search.wholeWord = m_wholeWord;
  search.edge = m_prevIsWordChar;
  search.length = m_partial ? 1 : 0;
  if (&text == m_resume.box) {
    search.position = m_resume.offset;
  } else {
    search.position = m_backward ? static_cast<std::int32_t>(text.GetText().size()) : -1;
  }
  if (!text.FindInText(search)) {
    if (m_partial) Abandon();
    return false;
  }
  if (static_cast<std::size_t>(search.length) < m_remaining.size()) {
    if (!m_partial) {
      m_partialBox = &text;
      m_saved = m_walk;
      m_partial = true;
    }
    m_parts.push_back(Part{&text, search.position, search.length});
    if (m_backward) {
      m_remaining.erase(m_remaining.size() - std::size_t(search.length));
    } else {
      m_remaining.erase(0, std::size_t(search.length));
    }
    return false;
  }
  m_parts.push_back(Part{&text, search.position, search.length});
  if (m_wholeWord && search.edge) {
    TextBox* stoppedAt = nullptr;
    if (NextIsWordChar(stoppedAt)) {
      if (m_partial) {
        Abandon();
        return false;
      }
      m_parts.clear();
      m_remaining = m_pattern;
      // The text box the look-ahead stopped at is searched too.
      m_prevIsWordChar = true;
      m_pending = stoppedAt;
      return false;
    }
  }
  Complete();
  return true;
}

bool TextFinder::NextIsWordChar(TextBox*& stoppedAt) {
  for (;;) {
    Node* node = nullptr;
    const BoxEvent event = NextEvent(&node);
    if (event.box == nullptr) return false;
    auto* text = dynamic_cast<TextBox*>(event.box);
    if (text == nullptr) {
      if (IsPhraseElement(node)) continue;
      return false;
    }
    if (!event.entering || text->GetText().empty()) continue;
    stoppedAt = text;
    return platform::IsAlnum16(EdgeChar(*text, true));
  }
}

void TextFinder::Abandon() {
  m_remaining = m_pattern;
  if (!m_parts.empty()) m_resume = TextPosition{m_parts.front().box, m_parts.front().position};
  m_parts.clear();
  m_partial = false;
  m_walk = m_saved;
  m_pending = m_partialBox;
  m_partialBox = nullptr;
}

void TextFinder::Complete() {
  for (const Part& part : m_parts) {
    const std::int32_t start = m_backward ? part.position - part.length + 1 : part.position;
    part.box->SelectCharacters(start, start + part.length);
  }
  const Part& first = m_parts.front();
  const Part& last = m_parts.back();
  m_matchStart = m_backward ? TextPosition{last.box, last.position} : TextPosition{first.box, first.position};
  m_matchEnd = m_backward ? TextPosition{first.box, first.position} : TextPosition{last.box, last.position};
}
