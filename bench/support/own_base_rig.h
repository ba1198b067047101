#pragma once

// A least own star base over the engine modules it reads, and the answer bytes a program parses again and again;
// programs make one and keep it for the whole run.

#include <memory>
#include <string>
#include <utility>

#include "bench/support/star_base_modules.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace bench_support {

class OwnBaseRig {
public:
    // `name` tells the cache folders of concurrent programs apart.
    OwnBaseRig(const char* name, std::string answerBytes) : mModules(name), mBytes(std::move(answerBytes)) {
        mAnswer = support::profile_builder::answerForMode(gameAPI::modeOwn);
        mBase = std::make_unique<gameAPI::StarBase>(&mAnswer);
    }
    OwnBaseRig(const OwnBaseRig&) = delete;
    OwnBaseRig& operator=(const OwnBaseRig&) = delete;

    gameAPI::StarBase& base() { return *mBase; }
    const std::string& bytes() const { return mBytes; }

private:
    StarBaseModules mModules;
    std::string mBytes;
    support::profile_builder::ProfileData mAnswer;
    std::unique_ptr<gameAPI::StarBase> mBase;
};

}  // namespace bench_support
