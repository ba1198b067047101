#include "ZEVEngine/native/graphics/3d/Entity.h"

#include "ZEVEngine/native/graphics/Render.h"

Entity::~Entity() {
    if (mRenderList != Render::kNoEntityList) {
        if (Render* render = render::getRender()) render->removeEntity(this);
    }
}

void Entity::init() {}

void Entity::shutdown() {}

void Entity::destroyChain(Entity* first) {
    // Bounded by the entities that exist: each step deletes one.
    while (first) {
        Entity* next = first->mNext;
        delete first;
        first = next;
    }
}
