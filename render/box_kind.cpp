/*
 * Maps each box kind to a fixed name for text output; the names are literals, so the returned
 * views stay valid for the whole run.
 */
#include "render/box_kind.h"

std::string_view BoxKindName(BoxKind kind) {
  switch (kind) {
    case BoxKind::kNone: return "none";
    case BoxKind::kRoot: return "RootBox";
    case BoxKind::kBlock: return "BlockBox";
    case BoxKind::kAnonymousBlock: return "AnonymousBlockBox";
    case BoxKind::kListItem: return "ListItemBox";
    case BoxKind::kRule: return "RuleBox";
    case BoxKind::kTable: return "TableBox";
    case BoxKind::kTableCell: return "TableCellBox";
    case BoxKind::kInline: return "InlineBox";
    case BoxKind::kLink: return "LinkBox";
    case BoxKind::kForm: return "FormBox";
    case BoxKind::kBreak: return "BreakBox";
    case BoxKind::kText: return "TextBox";
    case BoxKind::kImage: return "ImageBox";
    case BoxKind::kControl: return "ControlBox";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // warn about a kind left out.
  return "?";
}
