#pragma once

// The engine modules the star base reads (events, property lists, files, strings, configuration and the game's
// queue), over the sample data folder with a private cache folder; started in the constructor, stopped in the
// destructor.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/game_queues.h"

namespace bench_support {

class StarBaseModules {
public:
    // `name` tells the cache folders of concurrent programs apart.
    explicit StarBaseModules(const char* name) {
        mCache = std::filesystem::temp_directory_path() / ("zev_bench_" + std::string(name) + "_" +
                                                           std::to_string(::getpid()));
        std::filesystem::create_directories(mCache);
        EngineInitParams params;
        setDefaultInitParams(params);
        std::snprintf(params.dataPath, sizeof(params.dataPath), "%s/data", ZEV_TEST_SOURCE_DIR);
        for (char* path : {params.documentsPath, params.persistentStoragePath, params.cachePath, params.localPath})
            std::snprintf(path, 256, "%s", mCache.c_str());
        app::storeInitParams(params);
        event::init();
        plist::init();
        file::init();
        localization::init();
        config::init();
        vary::init();
        vary::createQueue(game_queues::kGameAPIQueue, game_queues::kGameAPIQueueDesc);
    }
    ~StarBaseModules() {
        vary::shutdown();
        config::shutdown();
        localization::shutdown();
        file::shutdown();
        plist::shutdown();
        event::shutdown();
        std::filesystem::remove_all(mCache);
    }
    StarBaseModules(const StarBaseModules&) = delete;
    StarBaseModules& operator=(const StarBaseModules&) = delete;

private:
    std::filesystem::path mCache;
};

}  // namespace bench_support
