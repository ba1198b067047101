#pragma once

// The texture mode's script functions: TextureMode_need2xUI and TextureMode_canUse05x.
namespace texture_mode_export {

void exportFunctions();

}  // namespace texture_mode_export
