// The render tree as text: one line per box with its kind, element and
// content rectangle (and its spacing when not zero), the lines of blocks,
// where inline boxes begin and end, and the fragments of text boxes.
// Nodes without a box are passed through (a table's rows).
#pragma once

#include <string>

class Node;

std::string DumpBoxTree(const Node& root);
