/*
 * Turns a compiler message number into the text shown to the user. The number is the position in
 * one fixed table, so the function keeps no state and hands out pointers to string literals that
 * the caller must not free. The parser calls it while building the error text of a failed
 * compilation.
 */
#include "wmlscript/compiler/compiler.h"

namespace wsc {

const char* CompilerMessageText(int message) {
  // The order is the numbering: LexError's 34 lands on the unclosed string and its 36 on the
  // unknown error, so a text inserted in the middle shifts the later ones.
  static constexpr const char* kTexts[] = {
      " No Error",
      "General Script Structure Error. ",
      "Error in Extern Function Definition. ",
      "Error in Function header. ",
      "Incorrect 'Use' Pragma. ",
      "Incorrect Argument Definition. ",
      "Incorrect Argument List Definition. ",
      "Duplicate Variable Name. ",
      "Duplicate Function Name. ",
      "Duplicate Extern Function Name. ",
      "Semicolon Expected. ",
      "Closing Brace Not Found. ",
      "Opening Brace Not Found. ",
      "Unexpected End of File. ",
      "Undeclared Variable. ",
      "Redundant Closing Brace. ",
      "Incorrect Argument Count. ",
      "Function Name not Found. ",
      "Use Url Name Duplicate. ",
      "Use Url Name not Found. ",
      "'Continue' statement not allowed here. ",
      "'Break' statement not allowed here. ",
      "String value expected. ",
      "Internal Error. ",
      "'Name', 'Http', or 'User' expected. ",
      "'Agent' expected. ",
      "l-Value expected. ",
      "Condition statement incorrect. ",
      "'For' statement incorrect. ",
      "'If' statement incorrect. ",
      "'While' statement incorrect. ",
      "Parentheses balance error. ",
      "Identifier expected. ",
      "';', ',' or '=' Expected. ",
      "Unclosed string literal . ",
      "'{' Expected. ",
      "Unknown error. ",
      "Nesting Too Deep. ",
      "Too Many Variables. ",
      "Too Many Functions. ",
      "Too Many Constants. ",
      "Number Out of Range. "};
  if (message < 0 || message >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return "";
  return kTexts[message];
}

}  // namespace wsc
