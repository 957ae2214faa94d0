// Cuts CSS text into tokens by the CSS 2 lexical rules: longest match,
// the earlier rule winning between matches of equal length.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/sys/wide_string.h"
#include "style/wide_input_stream.h"

namespace CssToken {
constexpr int kEnd = 0;
constexpr int kSpace = 257;
constexpr int kCdo = 258;
constexpr int kCdc = 259;
constexpr int kIncludes = 260;
constexpr int kDashMatch = 261;
constexpr int kString = 262;
constexpr int kIdent = 263;
constexpr int kHash = 264;
constexpr int kImportSym = 265;
constexpr int kPageSym = 266;
constexpr int kMediaSym = 267;
constexpr int kFontFaceSym = 268;
constexpr int kCharsetSym = 269;
constexpr int kAtKeyword = 270;
constexpr int kImportant = 271;
constexpr int kEms = 272;  // ... through kKhz, in the order of the unit table
constexpr int kKhz = 286;
constexpr int kPercentage = 287;
constexpr int kNumber = 288;
constexpr int kFunction = 289;
constexpr int kUnicodeRange = 290;
constexpr int kDimension = 291;
constexpr int kUri = 292;
// In place of a token too long for the buffer: no rule of the parser takes
// it, so the declaration or rule that held it is dropped.
constexpr int kDropped = 293;
}  // namespace CssToken

class CssScanner {
 public:
  static constexpr std::size_t kBufferSize = 16384;
  static constexpr std::size_t kReadSize = 8192;

  CssScanner();
  virtual ~CssScanner() = default;

  // Starts over at the stream's current position; the caller owns the stream.
  void Attach(WideInputStream* stream);
  // The next token's code (comments skipped); 0 at the end of input and
  // once the stream has failed. A comment longer than the buffer is skipped
  // too; any other token that long gives kDropped (no text) and scanning
  // goes on after it.
  int NextToken();
  const char16_t* TokenText() const { return m_buffer.data() + m_tokenStart; }
  std::size_t TokenLength() const { return m_tokenLength; }
  WideStringView Token() const { return WideStringView(TokenText(), m_tokenLength); }

  int m_line = 1;

 private:
  // The character `offset` places after the token start, or -1 past the end.
  int Peek(std::size_t offset);
  bool Fill();
  bool LiteralAt(std::size_t offset, const char* lower);

  std::size_t MatchEscape(std::size_t at);
  std::size_t MatchNameChar(std::size_t at, bool start);
  std::size_t MatchIdent(std::size_t at);
  std::size_t MatchName(std::size_t at);
  std::size_t MatchNum(std::size_t at);
  std::size_t MatchSpace(std::size_t at);
  std::size_t MatchComment();
  std::vector<std::size_t> MatchStringEnds(std::size_t at);
  std::size_t MatchUri();
  std::size_t MatchUnicodeRange();
  void MatchNumeric(std::size_t& length, int& code);
  void MatchIdentLike(std::size_t& length, int& code);
  void MatchAt(std::size_t& length, int& code);
  static constexpr int kSkippedComment = -1;
  int SkipOverlong(int first);
  void SkipStringBody(int quote);
  void SkipChars(std::size_t count);

  WideInputStream* m_stream = nullptr;
  std::vector<char16_t> m_buffer;
  std::size_t m_tokenStart = 0;
  std::size_t m_tokenLength = 0;
  std::size_t m_end = 0;  // filled part of the buffer
  bool m_atEnd = false;
  bool m_overflow = false;
  bool m_noCommentEnd = false;  // no "*/" follows: comments cannot end any more
};
