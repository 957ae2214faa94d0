// Texts of the program's string table as the shell shows them: as they
// stand, or with their "%s" and "%d" marks filled in.
#pragma once

#include <initializer_list>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

// String `id`, or an empty text when there is none.
WideString ResourceText(UINT id);
// String `id` with each "%s" or "%d" replaced, in order, by the next of
// `values` (a mark past the last value stays as it is). What a value holds
// is never read as a mark.
WideString FillResourceText(UINT id, std::initializer_list<WideStringView> values);
