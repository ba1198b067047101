// Random bytes as a star-base answer: parsing never crashes, and an answer that parses survives
// being written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game_logic::profile_data::ProfileData profile;
  if (!profile.ParseFromArray(data, static_cast<int>(size))) return 0;
  const std::string written = profile.SerializeAsString();
  game_logic::profile_data::ProfileData reread;
  if (!reread.ParseFromString(written) || reread.SerializeAsString() != written) std::abort();
  return 0;
}
