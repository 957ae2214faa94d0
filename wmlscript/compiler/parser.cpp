#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "wmlscript/compiler/compiler.h"
#include "wmlscript/vm/library_table.h"
#include "wmlscript/vm/opcodes.h"

namespace wsc {

namespace {

// A source line or token quoted in the error text shown to the user: a
// script may hold a line of any length, the dialog only a few words.
constexpr std::size_t kQuotedLimit = 80;

// Cuts at a character boundary, so the kept part may be shorter than the limit. With a three-byte
// character in bytes 79 to 81, byte 80 is a continuation byte, so the cut moves back to 79 and
// drops the whole character.
std::string Excerpt(const std::string& text) {
  if (text.size() <= kQuotedLimit) return text;
  std::size_t end = kQuotedLimit;
  // Not inside a UTF-8 sequence.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

// Carries an error up to Run. When hasAbout is false, neither the source line nor a token is
// quoted, and the line number comes from the lexer instead of from here.
struct Failure {
  int message;
  std::string about;
  bool hasAbout;
  int line = -1;  // of the token it is about
};

// One entry per open loop, innermost last. The continue target is known before the body is parsed,
// but the end is not, so the jumps of break statements are collected here until EndLoop.
struct Loop {
  size_t continueTarget;
  std::vector<size_t> breaks;
};

struct BinaryOp {
  int op;  // operator index, or -1 for the "div" keyword
  uint8_t opcode;
};

constexpr BinaryOp kOr[] = {{kOpOr, B_OR}};
constexpr BinaryOp kXor[] = {{kOpXor, B_XOR}};
constexpr BinaryOp kAnd[] = {{kOpAnd, B_AND}};
constexpr BinaryOp kEquality[] = {{kOpEq, EQ}, {kOpNe, NE}};
constexpr BinaryOp kRelational[] = {{kOpLt, LT}, {kOpGt, GT}, {kOpLe, LE}, {kOpGe, GE}};
constexpr BinaryOp kShift[] = {{kOpLsh, B_LSHIFT}, {kOpRsh, B_RSSHIFT}, {kOpUrsh, B_RSZSHIFT}};
constexpr BinaryOp kAdditive[] = {{kOpAdd, ADD}, {kOpSub, SUB}};
constexpr BinaryOp kMultiplicative[] = {{kOpMul, MUL}, {kOpDiv, DIV}, {-1, IDIV}, {kOpRem, REM}};

struct Level {
  const BinaryOp* ops;
  size_t count;
};
template <size_t N>
constexpr Level L(const BinaryOp (&ops)[N]) {
  return Level{ops, N};
}
// From the loosest binding to the tightest, below "&&".
constexpr Level kLevels[] = {L(kOr), L(kXor), L(kAnd), L(kEquality), L(kRelational), L(kShift), L(kAdditive),
                             L(kMultiplicative)};

// Compound assignment operators and the instruction each applies.
constexpr std::pair<int, uint8_t> kCompound[] = {
    {kOpAddAssign, ADD},       {kOpSubAssign, SUB},        {kOpMulAssign, MUL},        {kOpDivAssign, DIV},
    {kOpIdivAssign, IDIV},     {kOpRemAssign, REM},        {kOpAndAssign, B_AND},      {kOpOrAssign, B_OR},
    {kOpXorAssign, B_XOR},     {kOpLshAssign, B_LSHIFT},   {kOpRshAssign, B_RSSHIFT},  {kOpUrshAssign, B_RSZSHIFT}};

bool IsOp(const Token& t, int op) { return t.kind == Tok::kOperator && t.code == op; }
bool IsKw(const Token& t, int kw) { return t.kind == Tok::kKeyword && t.code == kw; }
bool IsInteger(const Token& t) { return t.kind == Tok::kDecimal || t.kind == Tok::kOctal || t.kind == Tok::kHex; }

// Whether `t` can begin an expression, and so an expression statement.
bool StartsExpression(const Token& t) {
  switch (t.kind) {
    case Tok::kIdentifier:
    case Tok::kDecimal:
    case Tok::kOctal:
    case Tok::kHex:
    case Tok::kFloat:
    case Tok::kString: return true;
    case Tok::kKeyword:
      return t.code == kKwTrue || t.code == kKwFalse || t.code == kKwInvalid || t.code == kKwTypeof ||
             t.code == kKwIsvalid;
    case Tok::kOperator:
      return t.code == kOpLParen || t.code == kOpInc || t.code == kOpDec || t.code == kOpSub || t.code == kOpAdd ||
             t.code == kOpNot || t.code == kOpTilde;
    default: return false;
  }
}

// Statements and expressions nest by recursion; sources fetched from anywhere
// must not be able to exhaust the stack. Far beyond what a script writes.
constexpr int kMaxNesting = 200;
// What the unit format can hold: variable indices and counts of one byte,
// function counts of one byte, constant indices of 16 bits.
constexpr size_t kMaxVariables = 256;
constexpr int kMaxVariableCount = 255;
constexpr size_t kMaxFunctions = 255;
constexpr size_t kMaxConstants = 0xFFFF;
// The integer literal that only a minus sign in front makes a 32-bit integer.
constexpr uint64_t kMinIntMagnitude = 2147483648u;

// The value of an integer literal, or a value beyond kMinIntMagnitude when it is larger.
uint64_t IntegerValue(const Token& t) {
  unsigned radix = t.kind == Tok::kHex ? 16 : t.kind == Tok::kOctal ? 8 : 10;
  uint64_t value = 0;
  for (char c : t.text) {
    value = value * radix + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    // Stopping here keeps a literal of any length from wrapping round to a small value: before
    // each step the value is at most 2147483648, and sixteen times that plus 15 fits easily in 64
    // bits.
    if (value > kMinIntMagnitude) break;
  }
  return value;
}

class Parser {
 public:
  Parser(const char* source, size_t length) : lex_(source, length) {}
  CompileResult Run();

 private:
  // The tokens are read through here so that a LexError becomes a Failure, the one exception type
  // that Run catches. It also moves cur_, which gives Emit its line and Fail its token.
  Token Next() {
    try {
      cur_ = lex_.Next();
    } catch (const LexError& e) {
      throw Failure{e.message, "", false};
    }
    return cur_;
  }
  // Puts cur_ back after looking ahead. Otherwise instructions would be stamped with the line of a
  // token not yet consumed, and an error would quote that token.
  Token Peek() {
    Token saved = cur_;
    Token t = Next();
    lex_.PushBack(t);
    cur_ = saved;
    return t;
  }
  [[noreturn]] void Fail(int message) { Fail(message, cur_); }
  [[noreturn]] void Fail(int message, const Token& about) {
    // A token without text leaves nothing to quote, so hasAbout turns false and Run reports the
    // lexer's line.
    throw Failure{message, about.text, !about.text.empty(), about.line};
  }
  void Expect(int op, int message) {
    if (!IsOp(Next(), op)) Fail(message);
  }

  size_t Here() const { return code_.size(); }
  // Returns the index of the new instruction, which callers keep for Patch. Jump operands are
  // indices into code_, so an instruction inserted or removed before a recorded target would make
  // that target wrong.
  size_t Emit(uint8_t code, int32_t a = -1, int32_t b = -1, int32_t c = -1) {
    code_.push_back(CInstr{code, {a, b, c}, cur_.line});
    return code_.size() - 1;
  }
  size_t EmitOp(uint8_t opcode) { return Emit(OneByteCode(opcode)); }
  // Points the jump at the next instruction to be emitted, so it must be called exactly when the
  // code has reached the target.
  void Patch(size_t jump) { code_[jump].op[0] = static_cast<int32_t>(Here()); }

  // One level of statement or expression nesting for as long as it lives.
  class Nesting {
   public:
    explicit Nesting(Parser& parser) : m_parser(parser) {
      // Statement, Conditional and Unary each hold one of these. A parenthesised expression
      // therefore costs two levels, one for Conditional and one for Unary.
      if (++m_parser.depth_ > kMaxNesting) m_parser.Fail(kMsgNesting);
    }
    ~Nesting() { --m_parser.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& m_parser;
  };

  uint32_t Constant(const std::string& text, uint8_t type);
  void EmitNumber(const Token& t);
  int FindVar(const std::string& name) const;
  void AddVariable(const Token& name, bool isArgument);
  int FunctionIndex(const std::string& name);

  void Pragma();
  void FunctionDefinition(bool isExtern);
  void Block();
  void Statement();
  void VarDeclaration();
  void ExpressionStatement(const Token& first);
  void SimpleStatement(const Token& name);
  bool Assignment(int var, const Token& op, bool valueNeeded);
  void ForStatement();
  void EndLoop(Loop& loop);

  void Expression();
  void Conditional();
  void Logical(bool isOr);
  void Binary(size_t level);
  void Unary();
  void Primary();
  void Identifier(const Token& name);
  int Arguments();

  Lexer lex_;
  Token cur_;
  std::vector<CConstant> constants_;
  // Keyed by type as well as text, so the number 5 and the string "5" stay two constants.
  std::map<std::pair<uint8_t, std::string>, uint32_t> constantIndex_;
  std::map<std::string, uint32_t> useUrls_;
  std::vector<CPragma> pragmas_;
  std::vector<CFunction> functions_;
  // Arguments first, then locals, with the position as the variable index. Blocks open no scope: a
  // name declared in an inner block stays visible to the end of the function and cannot be
  // declared again.
  std::vector<std::string> vars_;
  int localCount_ = 0;
  std::vector<CInstr> code_;
  std::vector<Loop> loops_;
  int depth_ = 0;
};

uint32_t Parser::Constant(const std::string& text, uint8_t type) {
  auto found = constantIndex_.find({type, text});
  if (found != constantIndex_.end()) return found->second;
  // Checked only for a new constant, so a full table still accepts repeated ones. The highest
  // index given out is 65534.
  if (constants_.size() >= kMaxConstants) Fail(kMsgTooManyConstants);
  uint32_t index = static_cast<uint32_t>(constants_.size());
  constants_.push_back(CConstant{text, type});
  constantIndex_.emplace(std::make_pair(type, text), index);
  return index;
}

// A literal that no 32-bit integer or float holds fails the compilation.
void Parser::EmitNumber(const Token& t) {
  if (t.kind == Tok::kFloat) {
    // A literal too large for a float comes back from strtof as infinity.
    if (!std::isfinite(std::strtof(t.text.c_str(), nullptr))) Fail(kMsgNumberRange);
    Emit(kCLoadConst, static_cast<int32_t>(Constant(t.text, 3)));
    return;
  }
  uint64_t value = IntegerValue(t);
  // The minus sign is handled in Unary, so the literal here is never negative and must stay below
  // 2147483648.
  if (value >= kMinIntMagnitude) Fail(kMsgNumberRange);
  int32_t v = static_cast<int32_t>(value);
  // The type follows the size of the value: 127 gets type 0, 128 gets type 1 and 32768 gets type
  // 2. The text is rebuilt in decimal, so 0x10 and 16 share one constant.
  uint8_t type = v <= 127 ? 0 : v <= 32767 ? 1 : 2;
  Emit(kCLoadConst, static_cast<int32_t>(Constant(std::to_string(v), type)));
}

int Parser::FindVar(const std::string& name) const {
  for (size_t i = 0; i < vars_.size(); ++i)
    if (vars_[i] == name) return static_cast<int>(i);
  return -1;
}

void Parser::AddVariable(const Token& name, bool isArgument) {
  if (FindVar(name.text) >= 0) Fail(kMsgDuplicateVariable, name);
  int count = isArgument ? static_cast<int>(vars_.size()) : localCount_;
  // Two limits apply: 256 names together, so the last index is 255, and 255 for arguments and for
  // locals counted separately. A function with 255 arguments has room for one local.
  if (vars_.size() >= kMaxVariables || count >= kMaxVariableCount) Fail(kMsgTooManyVariables, name);
  vars_.push_back(name.text);
  if (!isArgument) ++localCount_;
}

// Returns the index of a function, adding an undefined entry with argCount -1 when the name is
// new. That lets a call come before the definition. Adding an entry can move the vector's
// contents, so a reference into functions_ must not be held across this call.
int Parser::FunctionIndex(const std::string& name) {
  for (size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i].name == name) return static_cast<int>(i);
  if (functions_.size() >= kMaxFunctions) Fail(kMsgTooManyFunctions);
  CFunction f;
  f.name = name;
  f.argCount = -1;
  functions_.push_back(std::move(f));
  return static_cast<int>(functions_.size() - 1);
}

CompileResult Parser::Run() {
  CompileResult result;
  try {
    for (;;) {
      Token t = Next();
      if (t.kind == Tok::kEnd) break;
      if (IsKw(t, kKwFunction)) {
        FunctionDefinition(false);
      } else if (IsKw(t, kKwExtern)) {
        if (!IsKw(Next(), kKwFunction)) Fail(kMsgExternDefinition);
        FunctionDefinition(true);
      } else if (IsKw(t, kKwUse)) {
        Pragma();
      } else if (IsOp(t, kOpRBrace)) {
        Fail(kMsgRedundantBrace);
      } else {
        Fail(kMsgStructure);
      }
    }
    // Only the end of the source can tell whether a called function is defined, since calls may
    // come first.
    for (const CFunction& f : functions_) {
      if (!f.defined) throw Failure{kMsgFunctionNotFound, ": " + f.name, true, cur_.line};
    }
    if (!WriteUnit(constants_, pragmas_, functions_, result.unit)) throw Failure{kMsgInternal, "", false};
  } catch (const Failure& f) {
    result.message = f.message;
    // A failed compilation returns no partial unit.
    result.unit.clear();
    int line = f.hasAbout ? f.line : lex_.Line();
    char number[16];
    // Lines are counted from 0 inside the compiler and from 1 in the message.
    std::snprintf(number, sizeof number, "%d", line + 1);
    result.text = CompilerMessageText(f.message);
    if (f.hasAbout) result.text += std::string(" in line#") + number + " " + Excerpt(lex_.LineText(line)) + " about '" + Excerpt(f.about) + "'";
    else result.text += std::string(" in char*  #") + number;
  }
  return result;
}

void Parser::Pragma() {
  Token t = Next();
  auto stringConstant = [&]() {
    Token s = Next();
    if (s.kind != Tok::kString) Fail(kMsgStringExpected);
    // Strings use two constant types, 5 for the empty one and 4 for the others; Primary makes the
    // same choice.
    return Constant(s.text, s.text.empty() ? 5 : 4);
  };
  if (IsKw(t, kKwUrl)) {
    Token name = Next();
    if (name.kind != Tok::kIdentifier) Fail(kMsgUsePragma);
    if (useUrls_.count(name.text)) Fail(kMsgUseUrlDuplicate);
    uint32_t url = stringConstant();
    useUrls_.emplace(name.text, url);
  } else if (IsKw(t, kKwAccess)) {
    Token kind = Next();
    if (IsKw(kind, kKwDomain)) {
      pragmas_.push_back(CPragma{0, {stringConstant()}});
      if (IsKw(Peek(), kKwPath)) {
        Next();
        pragmas_.push_back(CPragma{1, {stringConstant()}});
      }
    } else if (IsKw(kind, kKwPath)) {
      pragmas_.push_back(CPragma{1, {stringConstant()}});
    } else {
      Fail(kMsgUsePragma);
    }
  } else if (IsKw(t, kKwMeta)) {
    Token kind = Next();
    bool userAgent = false;
    if (IsKw(kind, kKwHttp)) {
      if (!IsKw(Next(), kKwEquiv)) Fail(kMsgAgentExpected);
    } else if (IsKw(kind, kKwUser)) {
      if (!IsKw(Next(), kKwAgent)) Fail(kMsgAgentExpected);
      userAgent = true;
    } else if (!IsKw(kind, kKwName)) {
      Fail(kMsgMetaKind);
    }
    // A braced list is evaluated from left to right, so the two strings are read in source order.
    // The third one is optional.
    std::vector<uint32_t> strings{stringConstant(), stringConstant()};
    if (Peek().kind == Tok::kString) strings.push_back(stringConstant());
    if (userAgent) pragmas_.push_back(CPragma{static_cast<uint8_t>(strings.size() == 3 ? 3 : 2), strings});
  } else {
    Fail(kMsgUsePragma);
  }
  Expect(kOpSemicolon, kMsgSemicolon);
}

void Parser::FunctionDefinition(bool isExtern) {
  Token name = Next();
  if (name.kind != Tok::kIdentifier) Fail(kMsgFunctionHeader);
  int index = FunctionIndex(name.text);
  if (functions_[index].defined) Fail(isExtern && functions_[index].isExtern ? kMsgDuplicateExtern : kMsgDuplicateFunction);
  // Variable indices, jump targets and loops belong to one function, so nothing may remain from
  // the one before.
  vars_.clear();
  localCount_ = 0;
  code_.clear();
  loops_.clear();
  Expect(kOpLParen, kMsgArgumentList);
  Token t = Next();
  while (!IsOp(t, kOpRParen)) {
    if (t.kind != Tok::kIdentifier) Fail(kMsgArgumentList);
    AddVariable(t, true);
    t = Next();
    if (IsOp(t, kOpComma)) t = Next();
    else if (!IsOp(t, kOpRParen)) Fail(kMsgArgumentList);
  }
  CFunction& f = functions_[index];
  int argc = static_cast<int>(vars_.size());
  // An earlier call has already fixed the count if it is not -1, and the definition must agree
  // with it.
  if (f.argCount >= 0 && f.argCount != argc) Fail(kMsgArgumentCount);
  // Set before the body is parsed, so that a recursive call is checked against the real count.
  f.argCount = argc;
  f.defined = true;
  f.isExtern = isExtern;
  if (!IsOp(Next(), kOpLBrace)) Fail(kMsgBraceExpected);
  Block();
  // Emitted even after an explicit return, so control cannot run off the end of the code; a
  // function that gets here returns the empty string.
  EmitOp(RETURN_ES);
  // Looked up again because a call in the body may have added a function and moved the vector,
  // leaving the reference f dangling.
  CFunction& done = functions_[index];
  done.localCount = localCount_;
  if (!EncodeFunction(code_, done.code)) Fail(kMsgInternal);
}

// Expects the opening brace to be consumed already and consumes the closing one.
void Parser::Block() {
  for (;;) {
    Token t = Peek();
    if (IsOp(t, kOpRBrace)) {
      Next();
      return;
    }
    if (t.kind == Tok::kEnd) {
      Next();
      Fail(kMsgClosingBrace);
    }
    Statement();
  }
}

void Parser::Statement() {
  Nesting nesting(*this);
  Token t = Next();
  if (t.kind == Tok::kEnd) Fail(kMsgClosingBrace);
  if (IsOp(t, kOpLBrace)) return Block();
  if (IsOp(t, kOpSemicolon)) return;
  if (IsOp(t, kOpRParen)) Fail(kMsgParentheses);
  if (StartsExpression(t)) {
    ExpressionStatement(t);
    Expect(kOpSemicolon, kMsgSemicolon);
    return;
  }
  if (t.kind != Tok::kKeyword) Fail(kMsgUnknown);
  switch (t.code) {
    case kKwVar: return VarDeclaration();
    case kKwIf: {
      Expect(kOpLParen, kMsgIf);
      Expression();
      Expect(kOpRParen, kMsgIf);
      // The jump is taken when the condition does not hold. For "if (a) b = 1; else b = 2;" it
      // sits at index 1 and is patched to 5, where the else branch starts, while the jump at 4
      // that ends the first branch is patched to 7.
      size_t skip = Emit(kCTJumpFw);
      Statement();
      if (IsKw(Peek(), kKwElse)) {
        Next();
        size_t end = Emit(kCJumpFw);
        Patch(skip);
        Statement();
        Patch(end);
      } else {
        Patch(skip);
      }
      return;
    }
    case kKwWhile: {
      Expect(kOpLParen, kMsgWhile);
      // Taken before the condition is parsed, because each pass, and each continue, must evaluate
      // it again.
      size_t top = Here();
      Expression();
      Expect(kOpRParen, kMsgWhile);
      size_t exit = Emit(kCTJumpFw);
      loops_.push_back(Loop{top, {}});
      Statement();
      Emit(kCJumpBw, static_cast<int32_t>(top));
      // Must follow the backward jump, so that leaving the loop lands behind it.
      Patch(exit);
      EndLoop(loops_.back());
      return;
    }
    case kKwFor: return ForStatement();
    case kKwBreak:
      if (loops_.empty()) Fail(kMsgBreak);
      loops_.back().breaks.push_back(Emit(kCJumpFw));
      Expect(kOpSemicolon, kMsgSemicolon);
      return;
    case kKwContinue:
      if (loops_.empty()) Fail(kMsgContinue);
      Emit(kCJumpBw, static_cast<int32_t>(loops_.back().continueTarget));
      Expect(kOpSemicolon, kMsgSemicolon);
      return;
    case kKwReturn:
      if (IsOp(Peek(), kOpSemicolon)) {
        Next();
        EmitOp(RETURN_ES);
        return;
      }
      Expression();
      EmitOp(RETURN);
      Expect(kOpSemicolon, kMsgSemicolon);
      return;
    default: Fail(kMsgUnknown);
  }
}

// Patches the collected break jumps to the current position, so it belongs after the loop's last
// instruction. The argument refers to the entry that is popped here and is dead afterwards.
void Parser::EndLoop(Loop& loop) {
  for (size_t jump : loop.breaks) Patch(jump);
  loops_.pop_back();
}

void Parser::VarDeclaration() {
  for (;;) {
    Token name = Next();
    if (name.kind != Tok::kIdentifier) Fail(kMsgIdentifier);
    if (FindVar(name.text) >= 0) Fail(kMsgDuplicateVariable);
    Token t = Next();
    if (IsOp(t, kOpAssign)) {
      Expression();
      t = Next();
    } else {
      EmitOp(CONST_ES);
    }
    // The name is added only after its initialiser has been parsed, so "var x = x;" fails with an
    // undeclared variable. Without an initialiser the empty string is stored, and stored again
    // each time control passes the declaration.
    AddVariable(name, false);
    Emit(kCStoreVar, static_cast<int32_t>(vars_.size() - 1));
    if (IsOp(t, kOpSemicolon)) return;
    if (!IsOp(t, kOpComma)) Fail(kMsgDeclaration);
  }
}

// An expression whose value is not kept; `first` is its first token.
void Parser::ExpressionStatement(const Token& first) {
  if (first.kind == Tok::kIdentifier) return SimpleStatement(first);
  lex_.PushBack(first);
  // Remembers where the expression's code begins, so the instructions it produced can be
  // inspected. "++x" gives an increment and a load; dropping the load leaves the stack as it was,
  // with no POP needed.
  size_t start = Here();
  Expression();
  // "++x" or "--x" alone only changes the variable.
  bool stepOnly = Here() == start + 2 && (code_[start].code == kCIncrVar || code_[start].code == kCDecrVar) &&
                  code_[start + 1].code == kCLoadVar;
  if (stepOnly) code_.pop_back();
  else EmitOp(POP);
}

// Handles the common statements "x = 1" and "x++" without loading a value just to drop it. An
// unknown name is accepted only before "(", "." or "#", where it names a function, a library or a
// URL.
void Parser::SimpleStatement(const Token& name) {
  int var = FindVar(name.text);
  Token p = Peek();
  if (var >= 0) {
    if (Assignment(var, p, false)) return;
    if (IsOp(p, kOpInc) || IsOp(p, kOpDec)) {
      Next();
      Emit(IsOp(p, kOpInc) ? kCIncrVar : kCDecrVar, var);
      return;
    }
  } else if (!IsOp(p, kOpLParen) && !IsOp(p, kOpDot) && !IsOp(p, kOpHash)) {
    Fail(kMsgUndeclaredVariable);
  }
  // A call or any other expression: its value is not kept.
  lex_.PushBack(name);
  // The name was pushed back after the token that Peek returned to the lexer, so the lexer must
  // hand out the last one pushed first.
  Expression();
  EmitOp(POP);
}

// "=" or a compound assignment to `var` when `op` is one; the value is loaded when needed.
bool Parser::Assignment(int var, const Token& op, bool valueNeeded) {
  if (IsOp(op, kOpAssign)) {
    Next();
    Expression();
  } else {
    const std::pair<int, uint8_t>* compound = nullptr;
    for (const auto& entry : kCompound)
      if (IsOp(op, entry.first)) compound = &entry;
    if (!compound) return false;
    Next();
    // The old value is loaded before the right side is evaluated: "x -= 2" becomes load x, load 2,
    // SUB, store x.
    Emit(kCLoadVar, var);
    Expression();
    EmitOp(compound->second);
  }
  Emit(kCStoreVar, var);
  if (valueNeeded) Emit(kCLoadVar, var);
  return true;
}

// The increments come before the body in the code, as in the source, so jumps put them in order.
// "for (i = 0; i < 3; ++i) f();" has its condition at 2 to 4, the exit jump at 5, a jump to the
// body at 6, the increment at 7, a jump back to 2 at 8 and the body at 9 and 10, then a jump back
// to 7. A continue can thus jump backward here too, to a target already known.
void Parser::ForStatement() {
  Expect(kOpLParen, kMsgFor);
  // Reads a comma-separated, possibly empty list of expression statements and consumes the closing
  // token `end`.
  auto statements = [&](int end) {
    if (IsOp(Peek(), end)) {
      Next();
      return;
    }
    for (;;) {
      Token t = Next();
      if (!StartsExpression(t)) Fail(kMsgFor);
      ExpressionStatement(t);
      Token sep = Next();
      if (IsOp(sep, end)) return;
      if (!IsOp(sep, kOpComma)) Fail(kMsgFor);
    }
  };
  if (IsKw(Peek(), kKwVar)) {
    Next();
    VarDeclaration();
  } else {
    statements(kOpSemicolon);
  }
  size_t top = Here();
  // SIZE_MAX marks a missing condition: there is no exit jump to patch, and only break or return
  // leaves the loop.
  size_t exit = SIZE_MAX;
  if (IsOp(Peek(), kOpSemicolon)) {
    Next();
  } else {
    if (!StartsExpression(Peek())) {
      // Consumes the bad token so that Fail quotes it and not the one before.
      Next();
      Fail(kMsgFor);
    }
    Expression();
    exit = Emit(kCTJumpFw);
    Expect(kOpSemicolon, kMsgFor);
  }
  size_t toBody = Emit(kCJumpFw);
  size_t increments = Here();
  statements(kOpRParen);
  Emit(kCJumpBw, static_cast<int32_t>(top));
  Patch(toBody);
  loops_.push_back(Loop{increments, {}});
  Statement();
  Emit(kCJumpBw, static_cast<int32_t>(increments));
  if (exit != SIZE_MAX) Patch(exit);
  EndLoop(loops_.back());
}

void Parser::Expression() { Conditional(); }

// Each branch leaves one value, and the jumps let only one of them run. The recursion after the
// colon makes "a ? b : c ? d : e" group as "a ? b : (c ? d : e)".
void Parser::Conditional() {
  Nesting nesting(*this);
  Logical(true);
  if (!IsOp(Peek(), kOpQuestion)) return;
  Next();
  size_t toElse = Emit(kCTJumpFw);
  Expression();
  Expect(kOpColon, kMsgCondition);
  size_t toEnd = Emit(kCJumpFw);
  Patch(toElse);
  Conditional();
  Patch(toEnd);
}

// Parses "||" when isOr is set, with "&&" as its operands, and "&&" over Binary otherwise. For "a
// && b" the jump at index 2 goes to 5, past the load of b and its TOBOOL, so b is not evaluated
// when a already decides.
void Parser::Logical(bool isOr) {
  if (isOr) Logical(false);
  else Binary(0);
  int op = isOr ? kOpOrOr : kOpAndAnd;
  // The result is a boolean (or invalid): the right operand is converted too.
  while (IsOp(Peek(), op)) {
    Next();
    EmitOp(isOr ? SCOR : SCAND);
    size_t end = Emit(kCTJumpFw);
    if (isOr) Logical(false);
    else Binary(0);
    EmitOp(TOBOOL);
    Patch(end);
  }
}

// Parses operands one level tighter and joins them in a loop, which groups from the left: "10 - 4
// - 3" subtracts 4 and then 3, giving 3 and not 9. Past the last level it falls through to Unary.
void Parser::Binary(size_t level) {
  if (level == std::size(kLevels)) return Unary();
  Binary(level + 1);
  for (;;) {
    Token t = Peek();
    const BinaryOp* found = nullptr;
    for (size_t i = 0; i < kLevels[level].count; ++i) {
      const BinaryOp& op = kLevels[level].ops[i];
      if (op.op < 0 ? IsKw(t, kKwDiv) : IsOp(t, op.op)) found = &op;
    }
    if (!found) return;
    Next();
    Binary(level + 1);
    EmitOp(found->opcode);
  }
}

void Parser::Unary() {
  Nesting nesting(*this);
  Token t = Peek();
  uint8_t opcode = 0;
  if (IsKw(t, kKwTypeof)) opcode = TYPEOF;
  else if (IsKw(t, kKwIsvalid)) opcode = ISVALID;
  else if (IsOp(t, kOpNot)) opcode = NOT;
  else if (IsOp(t, kOpTilde)) opcode = B_NOT;
  else if (IsOp(t, kOpSub)) opcode = UMINUS;
  else if (IsOp(t, kOpAdd)) {
    Next();
    return Unary();
  } else if (IsOp(t, kOpInc) || IsOp(t, kOpDec)) {
    Next();
    Token name = Next();
    int var = name.kind == Tok::kIdentifier ? FindVar(name.text) : -1;
    if (var < 0) Fail(name.kind == Tok::kIdentifier ? kMsgUndeclaredVariable : kMsgLValue);
    Emit(IsOp(t, kOpInc) ? kCIncrVar : kCDecrVar, var);
    // Loading after the step gives the new value; the postfix form in Identifier loads first and
    // so gives the old one.
    Emit(kCLoadVar, var);
    return;
  } else {
    return Primary();
  }
  Next();
  Token operand = Peek();
  // Without this case the operand would reach EmitNumber, which rejects 2147483648. Other negative
  // literals, such as -5, become the positive constant followed by UMINUS.
  if (opcode == UMINUS && IsInteger(operand) && IntegerValue(operand) == kMinIntMagnitude) {
    // -2147483648 is the smallest integer, not the negation of a literal out of range.
    Next();
    Emit(kCLoadConst, static_cast<int32_t>(Constant("-2147483648", 2)));
    return;
  }
  Unary();
  EmitOp(opcode);
}

void Parser::Primary() {
  Token t = Next();
  switch (t.kind) {
    case Tok::kEnd: Fail(kMsgEndOfFile);
    case Tok::kDecimal:
    case Tok::kOctal:
    case Tok::kHex:
    case Tok::kFloat: return EmitNumber(t);
    case Tok::kString:
      Emit(kCLoadConst, static_cast<int32_t>(Constant(t.text, t.text.empty() ? 5 : 4)));
      return;
    case Tok::kIdentifier: return Identifier(t);
    default: break;
  }
  if (IsKw(t, kKwTrue)) return void(EmitOp(CONST_TRUE));
  if (IsKw(t, kKwFalse)) return void(EmitOp(CONST_FALSE));
  if (IsKw(t, kKwInvalid)) return void(EmitOp(CONST_INVALID));
  if (IsOp(t, kOpLParen)) {
    Expression();
    while (IsOp(Peek(), kOpComma)) {
      Next();
      EmitOp(POP);  // only the last expression of the list gives the value
      Expression();
    }
    if (!IsOp(Next(), kOpRParen)) Fail(kMsgUnknown);
    return;
  }
  Fail(kMsgLValue);
}

// Leaves the argument values on the stack in source order and returns how many there are, which
// the callers compare or store.
int Parser::Arguments() {
  Expect(kOpLParen, kMsgArgumentDefinition);
  if (IsOp(Peek(), kOpRParen)) {
    Next();
    return 0;
  }
  int count = 0;
  for (;;) {
    Expression();
    ++count;
    Token t = Next();
    if (IsOp(t, kOpRParen)) return count;
    if (!IsOp(t, kOpComma)) Fail(kMsgArgumentDefinition);
  }
}

void Parser::Identifier(const Token& name) {
  Token p = Peek();
  if (IsOp(p, kOpDot)) {
    Next();
    Token fn = Next();
    uint32_t lib = 0, index = 0;
    if (fn.kind != Tok::kIdentifier || !FindLibraryFunction(name.text.c_str(), fn.text.c_str(), lib, index))
      Fail(kMsgFunctionNotFound);
    int argc = Arguments();
    if (argc != GetLibrary(lib)->functions[index].argCount) Fail(kMsgArgumentCount);
    if (lib == kLibConsole) {
      // Output goes nowhere; the arguments are dropped and the call's value is the empty string.
      for (int i = 0; i < argc; ++i) EmitOp(POP);
      EmitOp(CONST_ES);
    } else {
      Emit(kCCallLib, static_cast<int32_t>(index), static_cast<int32_t>(lib));
    }
    return;
  }
  if (IsOp(p, kOpHash)) {
    auto found = useUrls_.find(name.text);
    if (found == useUrls_.end()) Fail(kMsgUseUrlNotFound);
    int url = static_cast<int>(found->second);
    Next();
    Token fn = Next();
    if (fn.kind != Tok::kIdentifier) Fail(kMsgFunctionNotFound);
    int argc = Arguments();
    // The argument count goes into the instruction, since the called function belongs to another
    // unit and its count cannot be compared here.
    Emit(kCCallUrl, url, static_cast<int32_t>(Constant(fn.text, 4)), argc);
    return;
  }
  if (IsOp(p, kOpLParen)) {
    int index = FunctionIndex(name.text);
    int argc = Arguments();
    // Taken only after Arguments: in "f(g(1))" the inner call may add g to functions_ and move its
    // contents. The first call fixes the count for later calls and for the definition.
    CFunction& f = functions_[index];
    if (f.argCount >= 0 && f.argCount != argc) Fail(kMsgArgumentCount);
    f.argCount = argc;
    Emit(kCCall, index);
    return;
  }
  int var = FindVar(name.text);
  if (var < 0) Fail(kMsgUndeclaredVariable);
  if (Assignment(var, p, true)) return;
  Emit(kCLoadVar, var);
  if (IsOp(p, kOpInc) || IsOp(p, kOpDec)) {
    Next();
    Emit(IsOp(p, kOpInc) ? kCIncrVar : kCDecrVar, var);
  }
}

}  // namespace

CompileResult CompileSource(const char* source, size_t length) { return Parser(source, length).Run(); }

}  // namespace wsc
