// The WMLScript instruction set: one row per opcode range, expanded into the
// decoder's four tables (group, operation, length, operand layout) and the
// names used in diagnostics.
#pragma once

#include <array>
#include <cstdint>

namespace wsc {

enum OpGroup : uint8_t {
  kGroupInvalid = 2,
  kGroupJump = 3,
  kGroupLoadVar = 4,
  kGroupIncDec = 5,
  kGroupCall = 6,
  kGroupLoadConst = 9,
  kGroupStoreVar = 10,
  kGroupCompare = 11,
  kGroupArith = 12,
  kGroupConst = 13,
  kGroupDebug = 14,
  kGroupReturn = 15,
  kGroupPop = 16,
};

enum OpLayout : uint8_t {
  kLayoutInvalid = 0,
  kLayoutNone = 1,
  kLayoutLow5 = 2,
  kLayoutLow4 = 3,
  kLayoutLow3 = 4,
  kLayoutByte = 5,
  kLayoutLow3Byte = 6,
  kLayoutWord = 7,
  kLayoutByteWord = 8,
  kLayoutTwoBytes = 9,
  kLayoutThreeBytes = 10,
  kLayoutTwoWordsByte = 11,
};

enum Opcode : uint8_t {
  JUMP_FW = 0x01, JUMP_FW_W, JUMP_BW, JUMP_BW_W, TJUMP_FW, TJUMP_FW_W, TJUMP_BW, TJUMP_BW_W,
  CALL, CALL_LIB, CALL_LIB_W, CALL_URL, CALL_URL_W, LOAD_VAR, STORE_VAR, INCR_VAR, DECR_VAR,
  LOAD_CONST, LOAD_CONST_W, CONST_0, CONST_1, CONST_M1, CONST_ES, CONST_INVALID, CONST_TRUE,
  CONST_FALSE, INCR, DECR, ADD_ASG, SUB_ASG, UMINUS, ADD, SUB, MUL, DIV, IDIV, REM, B_AND, B_OR,
  B_XOR, B_NOT, B_LSHIFT, B_RSSHIFT, B_RSZSHIFT, EQ, LE, LT, GE, GT, NE, NOT, SCAND, SCOR, TOBOOL,
  POP, TYPEOF, ISVALID, RETURN, RETURN_ES, DEBUG,
  STORE_VAR_S = 0x40, LOAD_CONST_S = 0x50, CALL_S = 0x60, CALL_LIB_S = 0x68, INCR_VAR_S = 0x70,
  JUMP_FW_S = 0x80, JUMP_BW_S = 0xA0, TJUMP_FW_S = 0xC0, LOAD_VAR_S = 0xE0,
};

// Operations that are not the opcode value itself.
enum Operation : uint8_t {
  kOpJumpFw = 1, kOpJumpBw = 2, kOpTJumpFw = 3, kOpTJumpBw = 4, kOpCall = 5, kOpCallLib = 6,
  kOpCallUrl = 7, kOpLoadVar = 8, kOpStoreVar = 9, kOpLoadConst = 10, kOpIncrVar = 16, kOpDecrVar = 17,
};

constexpr uint8_t kOpcodeValue = 0xFF;  // the operation is the opcode byte

// X(first, last, name, length, layout, group, operation)
#define WSC_OPCODES(X)                                                     \
  X(0x01, 0x01, "JUMP_FW", 2, kLayoutByte, kGroupJump, kOpJumpFw)           \
  X(0x02, 0x02, "JUMP_FW_W", 3, kLayoutWord, kGroupJump, kOpJumpFw)         \
  X(0x03, 0x03, "JUMP_BW", 2, kLayoutByte, kGroupJump, kOpJumpBw)           \
  X(0x04, 0x04, "JUMP_BW_W", 3, kLayoutWord, kGroupJump, kOpJumpBw)         \
  X(0x05, 0x05, "TJUMP_FW", 2, kLayoutByte, kGroupJump, kOpTJumpFw)         \
  X(0x06, 0x06, "TJUMP_FW_W", 3, kLayoutWord, kGroupJump, kOpTJumpFw)       \
  X(0x07, 0x07, "TJUMP_BW", 2, kLayoutByte, kGroupJump, kOpTJumpBw)         \
  X(0x08, 0x08, "TJUMP_BW_W", 3, kLayoutWord, kGroupJump, kOpTJumpBw)       \
  X(0x09, 0x09, "CALL", 2, kLayoutByte, kGroupCall, kOpCall)                \
  X(0x0A, 0x0A, "CALL_LIB", 3, kLayoutTwoBytes, kGroupCall, kOpCallLib)     \
  X(0x0B, 0x0B, "CALL_LIB_W", 4, kLayoutByteWord, kGroupCall, kOpCallLib)   \
  X(0x0C, 0x0C, "CALL_URL", 4, kLayoutThreeBytes, kGroupCall, kOpCallUrl)   \
  X(0x0D, 0x0D, "CALL_URL_W", 6, kLayoutTwoWordsByte, kGroupCall, kOpCallUrl) \
  X(0x0E, 0x0E, "LOAD_VAR", 2, kLayoutByte, kGroupLoadVar, kOpLoadVar)      \
  X(0x0F, 0x0F, "STORE_VAR", 2, kLayoutByte, kGroupStoreVar, kOpStoreVar)   \
  X(0x10, 0x10, "INCR_VAR", 2, kLayoutByte, kGroupIncDec, kOpIncrVar)       \
  X(0x11, 0x11, "DECR_VAR", 2, kLayoutByte, kGroupIncDec, kOpDecrVar)       \
  X(0x12, 0x12, "LOAD_CONST", 2, kLayoutByte, kGroupLoadConst, kOpLoadConst) \
  X(0x13, 0x13, "LOAD_CONST_W", 3, kLayoutWord, kGroupLoadConst, kOpLoadConst) \
  X(0x14, 0x1A, "CONST", 1, kLayoutNone, kGroupConst, kOpcodeValue)         \
  X(0x1B, 0x1C, "INCDEC", 1, kLayoutNone, kGroupIncDec, kOpcodeValue)       \
  X(0x1D, 0x1E, "ASG", 2, kLayoutByte, kGroupArith, kOpcodeValue)           \
  X(0x1F, 0x2C, "ARITH", 1, kLayoutNone, kGroupArith, kOpcodeValue)         \
  X(0x2D, 0x36, "COMPARE", 1, kLayoutNone, kGroupCompare, kOpcodeValue)     \
  X(0x37, 0x37, "POP", 1, kLayoutNone, kGroupPop, kOpcodeValue)             \
  X(0x38, 0x39, "TYPE", 1, kLayoutNone, kGroupCompare, kOpcodeValue)        \
  X(0x3A, 0x3B, "RETURN", 1, kLayoutNone, kGroupReturn, kOpcodeValue)       \
  X(0x3C, 0x3C, "DEBUG", 1, kLayoutNone, kGroupDebug, kOpcodeValue)         \
  X(0x40, 0x4F, "STORE_VAR_S", 1, kLayoutLow4, kGroupStoreVar, kOpStoreVar) \
  X(0x50, 0x5F, "LOAD_CONST_S", 1, kLayoutLow4, kGroupLoadConst, kOpLoadConst) \
  X(0x60, 0x67, "CALL_S", 1, kLayoutLow3, kGroupCall, kOpCall)              \
  X(0x68, 0x6F, "CALL_LIB_S", 2, kLayoutLow3Byte, kGroupCall, kOpCallLib)   \
  X(0x70, 0x77, "INCR_VAR_S", 1, kLayoutLow3, kGroupIncDec, kOpIncrVar)     \
  X(0x80, 0x9F, "JUMP_FW_S", 1, kLayoutLow5, kGroupJump, kOpJumpFw)         \
  X(0xA0, 0xBF, "JUMP_BW_S", 1, kLayoutLow5, kGroupJump, kOpJumpBw)         \
  X(0xC0, 0xDF, "TJUMP_FW_S", 1, kLayoutLow5, kGroupJump, kOpTJumpFw)       \
  X(0xE0, 0xFF, "LOAD_VAR_S", 1, kLayoutLow5, kGroupLoadVar, kOpLoadVar)

struct DecoderTables {
  std::array<uint8_t, 256> group{};
  std::array<uint8_t, 256> operation{};
  std::array<uint8_t, 256> length{};
  std::array<uint8_t, 256> layout{};
};

constexpr DecoderTables MakeDecoderTables() {
  DecoderTables t;
  for (int i = 0; i < 256; ++i) {
    t.group[i] = kGroupInvalid;
    t.layout[i] = kLayoutInvalid;
  }
#define WSC_FILL_ROW(first, last, name, len, lay, grp, op)                              \
  for (int i = first; i <= last; ++i) {                                                 \
    t.group[i] = grp;                                                                    \
    t.operation[i] = op == kOpcodeValue ? static_cast<uint8_t>(i) : static_cast<uint8_t>(op); \
    t.length[i] = len;                                                                   \
    t.layout[i] = lay;                                                                   \
  }
  WSC_OPCODES(WSC_FILL_ROW)
#undef WSC_FILL_ROW
  return t;
}

inline constexpr DecoderTables kDecoder = MakeDecoderTables();

}  // namespace wsc
