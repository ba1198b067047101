// Hand encoding of protobuf wire data for the schema tests: each function gives the bytes of one
// field (key and value), so a test message is the concatenation of its fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wire {

enum WireType { wtVarint = 0, wtFixed64 = 1, wtLength = 2, wtStartGroup = 3, wtEndGroup = 4, wtFixed32 = 5 };

inline std::string varint(uint64_t value) {
  std::string out;
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
  return out;
}

inline std::string key(uint32_t field, WireType type) { return varint((uint64_t{field} << 3) | type); }

// A varint field; negative int32 values are sign-extended to ten bytes as the runtime writes them.
inline std::string num(uint32_t field, int64_t value) {
  return key(field, wtVarint) + varint(static_cast<uint64_t>(value));
}

inline std::string bytes(uint32_t field, std::string_view data) {
  return key(field, wtLength) + varint(data.size()) + std::string(data);
}

inline std::string fixed32(uint32_t field, uint32_t bits) {
  std::string out = key(field, wtFixed32);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

inline std::string fixed64(uint32_t field, uint64_t bits) {
  std::string out = key(field, wtFixed64);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

// A group holding the given fields, the way old encoders nest unknown data.
inline std::string group(uint32_t field, std::string_view inner) {
  return key(field, wtStartGroup) + std::string(inner) + key(field, wtEndGroup);
}

// Varint values of a repeated field in one length-delimited block.
inline std::string packed(uint32_t field, std::initializer_list<int64_t> values) {
  std::string block;
  for (int64_t v : values) block += varint(static_cast<uint64_t>(v));
  return bytes(field, block);
}

// The same values, one key per element.
inline std::string unpacked(uint32_t field, std::initializer_list<int64_t> values) {
  std::string out;
  for (int64_t v : values) out += num(field, v);
  return out;
}

}  // namespace wire
