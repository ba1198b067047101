#include "ZEVEngine/ios/app/host.h"

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/ios/app/audio_session.h"
#include "ZEVEngine/ios/app/device_id.h"
#include "ZEVEngine/ios/app/engine_params.h"
#include "ZEVEngine/ios/app/frame_pacer.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/common/settings.h"

namespace host {

int runHost(const HostOptions& options, const std::atomic<bool>& stop) {
    const HostFolders folders = resolveFolders(options.dataFolder, options.documentsFolder, options.cachesFolder);
    EngineInitParams params;
    fillInitParams(folders, loadOrCreateDeviceId(folders.documents), params);
    installPlatformHooks();
    installAudioSession();
    for (const auto& [id, value] : options.settings) settings::set(id, value.c_str());
    app::init(params);

    FramePacer pacer(1.0 / options.framesPerSecond);
    pacer.run(options.limits, stop);

    app::shutdown();
    return 0;
}

}  // namespace host
