// The compiler's instruction list, its encoder and the unit writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wsc {

enum CompilerCode : uint8_t {
  kCJumpFw = 0,
  kCJumpBw = 1,
  kCTJumpFw = 2,
  kCTJumpBw = 3,
  kCCall = 4,
  kCCallLib = 5,
  kCCallUrl = 6,
  kCLoadVar = 7,
  kCStoreVar = 8,
  kCIncrVar = 9,
  kCLoadConst = 10,
  kCDecrVar = 11,
  // 12 to 52: the one-byte instructions, opcode = code + 8
  kCOneByteFirst = 12,
  kCOneByteLast = 52,
};

struct CInstr {
  uint8_t code;
  int32_t op[3];  // jumps: target position in the list (the list's size = end of code)
  int line;
  uint32_t size = 0;
  uint32_t offset = 0;
};

inline uint8_t OneByteCode(uint8_t opcode) { return static_cast<uint8_t>(opcode - 8); }

struct CConstant {
  std::string text;
  uint8_t type;
};

struct CPragma {
  uint8_t type;
  std::vector<uint32_t> constants;
};

struct CFunction {
  std::string name;
  int argCount = 0;
  bool defined = false;
  bool isExtern = false;
  int localCount = 0;
  std::vector<uint8_t> code;
};

// Encodes one function's instruction list; false when a field does not fit its encoding.
bool EncodeFunction(std::vector<CInstr>& list, std::vector<uint8_t>& out);

// Writes the unit; false when a count, index or length does not fit its field.
bool WriteUnit(const std::vector<CConstant>& constants, const std::vector<CPragma>& pragmas,
               const std::vector<CFunction>& functions, std::vector<uint8_t>& out);

void AppendMbUint(std::vector<uint8_t>& out, uint32_t value);

}  // namespace wsc
