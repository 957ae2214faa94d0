// The kinds of render box, as the box factory decides them and as the box
// tree dump names them.
#pragma once

#include <string_view>

enum class BoxKind {
  kNone,  // the node gets no box
  kRoot,
  kBlock,
  kAnonymousBlock,
  kListItem,
  kRule,
  kTable,
  kTableCell,
  kInline,
  kLink,
  kForm,
  kBreak,
  kText,
  kImage,
  kControl,
};

std::string_view BoxKindName(BoxKind kind);
