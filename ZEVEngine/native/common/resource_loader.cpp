#include "ZEVEngine/native/common/resource_loader.h"

#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"

namespace resource_loader {

void init() {}

void shutdown() {}

void wantLoaded(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    SoundManager* manager = SoundManager::get();
    if (type != rtSound || !manager) return;
    SoundLoader* loader = SoundLoader::load(name, directory, storage, false);
    if (!loader) return;
    if (loader->getError() == SoundLoader::eNoError) manager->createBuffer(name, loader, true);
    loader->release();
}

}  // namespace resource_loader
