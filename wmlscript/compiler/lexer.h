// The WMLScript lexer: cuts 8-bit source text into tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wsc {

enum class Tok : uint8_t {
  kEnd,
  kIdentifier,
  kDecimal,
  kOctal,  // an integer beginning with "0"
  kHex,    // text holds the digits after "0x", upper-cased
  kFloat,
  kString,  // single- or double-quoted; text holds the value
  kKeyword,
  kReserved,
  kOperator,
};

// Operators by their index in the longest-match table, plus integer-division assignment.
enum Op : uint8_t {
  kOpEq, kOpAssign, kOpUrshAssign, kOpUrsh, kOpRshAssign, kOpRsh, kOpGe, kOpGt, kOpLshAssign, kOpLsh, kOpLe,
  kOpLt, kOpNe, kOpNot, kOpComma, kOpTilde, kOpQuestion, kOpColon, kOpDot, kOpAndAnd, kOpAndAssign, kOpAnd,
  kOpOrOr, kOpOrAssign, kOpOr, kOpInc, kOpAddAssign, kOpAdd, kOpDec, kOpSubAssign, kOpSub, kOpMulAssign,
  kOpMul, kOpLineComment, kOpBlockComment, kOpDivAssign, kOpDiv, kOpXorAssign, kOpXor, kOpRemAssign, kOpRem,
  kOpLParen, kOpRParen, kOpLBrace, kOpRBrace, kOpLBracket, kOpRBracket, kOpSemicolon, kOpHash, kOpBackslash,
  kOpIdivAssign,
};

struct Token {
  Tok kind = Tok::kEnd;
  int code = 0;      // keyword, reserved-word or operator index
  std::string text;  // as written (string tokens: the value)
  int line = 0;      // counted from 0
};

// Keyword indices.
enum Keyword : uint8_t {
  kKwVar, kKwFunction, kKwUse, kKwUrl, kKwIf, kKwElse, kKwFor, kKwTrue, kKwFalse, kKwWhile, kKwAccess,
  kKwEquiv, kKwMeta, kKwAgent, kKwExtern, kKwName, kKwBreak, kKwPath, kKwContinue, kKwReturn, kKwDiv,
  kKwHeader, kKwTypeof, kKwHttp, kKwDomain, kKwUser, kKwInvalid, kKwIsvalid,
};

// Raised for a token that cannot be read (an unclosed string: 34, anything else: 36).
struct LexError {
  int message;
};

class Lexer {
 public:
  Lexer(const char* text, size_t length);
  // The next token (a pushed-back one first). Throws LexError on a bad token.
  Token Next();
  void PushBack(Token token);
  int Line() const { return line_; }
  // Text of source line `line` (from 0), without its line break.
  std::string LineText(int line) const;

 private:
  Token Read();
  bool ReadEscape(std::string& out);
  const char* text_;
  size_t length_;
  size_t pos_ = 0;
  int line_ = 0;
  Tok previous_ = Tok::kEnd;
  std::vector<Token> pushed_;
};

}  // namespace wsc
