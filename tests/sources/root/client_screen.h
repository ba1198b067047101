#pragma once

// The client on a screen: the renderer on a GL context of the rig's, the sample fonts and the sprite shaders in the
// data folder, and the resource loader's worker taking its graphics context from the rig's view.

#include <cstdint>
#include <filesystem>

#include "ZEVEngine/ios/app/platform_hooks.h"
#include "tests/support/engine_storage.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/sprite_scene.h"

namespace root_test {

class ClientScreen {
public:
    ClientScreen(int32_t width, int32_t height) : gl{width, height, false} {}

    // Starts the renderer over the storage's data folder; false when it cannot.
    bool start(const support::StorageRoots& storage) {
        std::filesystem::copy(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data" / "fonts",
                              storage.pathOf(file::stData, "fonts"), std::filesystem::copy_options::recursive);
        support::writeSpriteShaders(storage);
        if (!gl.startRenderer()) return false;
        for (const host::ViewHook& hook : host::kViewHooks)
            if (hook.slot == kCreateLoadingContext || hook.slot == kReleaseLoadingContext) hook.install();
        return true;
    }
    void stop() { gl.stopRenderer(); }

    support::GlRig gl;

private:
    static constexpr int32_t kCreateLoadingContext = 35;
    static constexpr int32_t kReleaseLoadingContext = 36;
};

}  // namespace root_test
