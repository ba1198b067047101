#include "ZEVEngine/ios/app/host.h"

#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/ios/app/audio_session.h"
#include "ZEVEngine/ios/app/device_id.h"
#include "ZEVEngine/ios/app/engine_params.h"
#include "ZEVEngine/ios/app/frame_pacer.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/ios/services/platform_services.h"
#include "ZEVEngine/native/common/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "sources/root/root.h"

namespace host {

namespace {

// The drawable of the offscreen layer, in pixels.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

}  // namespace

int runHost(const HostOptions& options, const std::atomic<bool>& stop) {
    const HostFolders folders = resolveFolders(options.dataFolder, options.documentsFolder, options.cachesFolder);
    EngineInitParams params;
    fillInitParams(folders, loadOrCreateDeviceId(folders.documents), params);
    installPlatformHooks();
    installAudioSession();
    for (const auto& [id, value] : options.settings) settings::set(id, value.c_str());

    // The OpenGL ES view: its context is current before the renderer starts.
    ZEVGLView view(kScreenWidth, kScreenHeight);
    params.renderApi = view.onInitGraphics();
    if (params.renderApi != raOpenGLES) {
        ZEV_LOG_ERROR("Fail to init graphics subsystem!\n");
        return 1;
    }
    ZEVGLView::installLoadingContextHooks(&view);
    const PlatformServices services;
    app::init(params);
    root::init();

    FramePacer pacer(1.0 / options.framesPerSecond, &view);
    const int64_t frames = pacer.run(options.limits, stop);
    ZEV_LOG_INFO("Frames drawn: %lld, last presented %dx%d\n", static_cast<long long>(frames),
                 view.getLayer().getWidth(), view.getLayer().getHeight());

    root::shutdown();
    app::shutdown();
    ZEVGLView::installLoadingContextHooks(nullptr);
    return 0;
}

}  // namespace host
