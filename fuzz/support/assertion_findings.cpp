// Every fuzz target counts a failed assertion as a finding: the process aborts, naming the assertion, and
// libFuzzer keeps the input. The assertions in fuzz/reported_assertions.txt are the modules' own answer to
// the bad input they guard: those are reported and the run goes on, and the next assertion is judged again.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/support/assertion_findings.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

// (source file name, assertion text) pairs; the line numbers are left out, they move with every edit.
using Listed = std::vector<std::pair<std::string, std::string>>;

Listed readListed() {
    const char* path = ZEV_FUZZ_SOURCE_DIR "/fuzz/reported_assertions.txt";
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read the listed assertions from %s\n", path);
        std::abort();
    }
    Listed listed;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        listed.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    return listed;
}

const Listed& listed() {
    static const Listed instance = readListed();
    return instance;
}

void onAssertion(const char* file, int line, const char* expression, const char*) {
    for (const auto& [listedFile, listedExpression] : listed()) {
        if (listedFile == file && listedExpression == expression) {
            prerequisites::testing::resetAssertionReported();
            return;
        }
    }
    std::fprintf(stderr, "==finding== assertion fault in %s at line %d: '%s' is not a listed assertion\n", file, line,
                 expression);
    std::abort();
}

}  // namespace

namespace fuzz_support {

void installAssertionFindings() { platform::setOnAssertionFaultCallback(&onAssertion); }

}  // namespace fuzz_support

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    listed();
    fuzz_support::installAssertionFindings();
    return 0;
}
