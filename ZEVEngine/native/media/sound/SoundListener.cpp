/*
 * Gets the camera position from an installed function, which is asked anew on each call instead of
 * a position being stored.
 */
#include "ZEVEngine/native/media/sound/SoundListener.h"

namespace {

sound_listener::CameraSource gCameraSource = nullptr;

}  // namespace

namespace sound_listener {

Vec2 getCameraPosition() { return gCameraSource ? gCameraSource() : Vec2(0.0f, 0.0f); }

void setCameraSource(CameraSource source) { gCameraSource = source; }

}  // namespace sound_listener
