// One compilation: the recursive-descent parser over the lexer, filling the
// compilation tables and each function's instruction list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wmlscript/compiler/codegen.h"
#include "wmlscript/compiler/lexer.h"

namespace wsc {

enum CompilerMessage : int {
  kMsgNone = 0,
  kMsgStructure = 1,
  kMsgExternDefinition = 2,
  kMsgFunctionHeader = 3,
  kMsgUsePragma = 4,
  kMsgArgumentDefinition = 5,
  kMsgArgumentList = 6,
  kMsgDuplicateVariable = 7,
  kMsgDuplicateFunction = 8,
  kMsgDuplicateExtern = 9,
  kMsgSemicolon = 10,
  kMsgClosingBrace = 11,
  kMsgOpeningBrace = 12,
  kMsgEndOfFile = 13,
  kMsgUndeclaredVariable = 14,
  kMsgRedundantBrace = 15,
  kMsgArgumentCount = 16,
  kMsgFunctionNotFound = 17,
  kMsgUseUrlDuplicate = 18,
  kMsgUseUrlNotFound = 19,
  kMsgContinue = 20,
  kMsgBreak = 21,
  kMsgStringExpected = 22,
  kMsgInternal = 23,
  kMsgMetaKind = 24,
  kMsgAgentExpected = 25,
  kMsgLValue = 26,
  kMsgCondition = 27,
  kMsgFor = 28,
  kMsgIf = 29,
  kMsgWhile = 30,
  kMsgParentheses = 31,
  kMsgIdentifier = 32,
  kMsgDeclaration = 33,
  kMsgUnclosedString = 34,
  kMsgBraceExpected = 35,
  kMsgUnknown = 36,
  // Limits of the language and of the unit format, each with its own message.
  kMsgNesting = 37,
  kMsgTooManyVariables = 38,
  kMsgTooManyFunctions = 39,
  kMsgTooManyConstants = 40,
  kMsgNumberRange = 41,
};

const char* CompilerMessageText(int message);

struct CompileResult {
  int message = 0;
  std::string text;            // the formatted message
  std::vector<uint8_t> unit;   // on success
};

CompileResult CompileSource(const char* source, size_t length);

}  // namespace wsc
