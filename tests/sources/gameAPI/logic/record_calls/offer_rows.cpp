#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"

namespace record_calls_test {

std::vector<RecordRow> offerRows() { return {}; }

}  // namespace record_calls_test
