#include "forms/encoding/form_boundary.h"

#include <mutex>
#include <random>

std::string MakeBoundary() {
  static constexpr char kAlphabet[] = "_-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static std::mutex lock;
  static std::mt19937_64 generator{std::random_device{}()};
  std::string boundary = "-------";
  std::lock_guard<std::mutex> guard(lock);
  // Four draws of 36 bits: six letters each.
  for (int draw = 0; draw < 4; ++draw) {
    std::uint64_t bits = generator();
    for (int letter = 0; letter < 6; ++letter, bits >>= 6) boundary += kAlphabet[bits & 63];
  }
  return boundary;
}
