// What mx-page prints of a loaded document: the node tree with each node's
// computed display, the card list, the focus order and the stage times.
// Each section starts with a heading line.
#pragma once

#include <ostream>
#include <vector>

#include "tools/mx-page/page_host.h"

class Document;

void PrintNodeTree(std::ostream& out, Document& document);
void PrintCards(std::ostream& out, Document& document);
void PrintFocusOrder(std::ostream& out, Document& document);
void PrintTimes(std::ostream& out, const std::vector<StageTime>& times);
