#pragma once

#include <cstdint>

// A 3D entity as the renderer sees it: which of its two lists holds it, and the entities linked behind it.
class Entity {
public:
    Entity() = default;
    // Leaves the renderer's list.
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Module start and end, run by render::init and render::shutdown; the module grows here.
    static void init();
    static void shutdown();
    // Deletes the entity and every entity linked behind it.
    static void destroyChain(Entity* first);

    int32_t getRenderList() const { return mRenderList; }
    void setRenderList(int32_t list) { mRenderList = list; }
    Entity* getNext() const { return mNext; }
    void setNext(Entity* next) { mNext = next; }

private:
    int32_t mRenderList = 2;  // 0 or 1, 2 for none
    Entity* mNext = nullptr;
};
