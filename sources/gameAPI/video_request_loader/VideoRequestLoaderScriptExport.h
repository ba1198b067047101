#pragma once

namespace video_request_loader_export {

// The global functions video_request_loader_openAndPlayVideoPack and video_request_loader_stopAndCloseVideoPack.
void registerAll();

}  // namespace video_request_loader_export
