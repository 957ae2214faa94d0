// Everything that can hold the keyboard focus: link boxes, image-map areas
// and native controls implement it.
#pragma once

#include <cstdint>

struct FocusRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool IsAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// Commands passed to FocusItem::Execute.
namespace FocusCommand {
constexpr int kCut = 11;
constexpr int kCopy = 12;
constexpr int kPaste = 13;
constexpr int kUndo = 15;
constexpr int kSelectAll = 17;
constexpr int kActivate = 31;
}  // namespace FocusCommand

class FocusItem {
 public:
  virtual ~FocusItem() = default;
  // True when the item handled the command.
  virtual bool Execute(int /*command*/) { return false; }
  virtual bool IsCommandDisabled(int /*command*/) { return true; }
  virtual void Focus() = 0;
  virtual void Blur(bool repaint) = 0;
  virtual void ShowFocus() {}
  // Whether the item's rectangle meets the visible part of the page.
  virtual bool IsFocusable() = 0;
  virtual bool HasWindow() { return false; }
  // Page coordinates; all zeros before layout.
  virtual FocusRect GetRect() = 0;
};
