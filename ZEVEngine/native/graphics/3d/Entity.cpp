/*
 * Manages pooled 3D entities, each with a model, an optional pose and animation tracks, linked
 * into chains. Entities attached to another stand directly behind it as one unbroken run, and
 * moving or unlinking a run rests on that order. An update copies the parent's place, resets the
 * pose to the model's bones, then lets each playing track advance and add its movement. The joint
 * getters read that pose, so a parent has to be updated before the entities that follow its
 * joints.
 */
#include "ZEVEngine/native/graphics/3d/Entity.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSIEntityDefault.h"
#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/tools/pool.h"

namespace {

MemoryPool<Entity> gPool("entity_3d");

bool holds(const AnimSlot& slot, const Anim* anim) { return anim && slot.anim == anim; }

}  // namespace

void Entity::init() { gPool.create(kPoolSize); }

void Entity::shutdown() { gPool.destroy(); }

int32_t Entity::getNumObtained() { return int32_t(gPool.numUsed()); }

Entity* Entity::create(Model* model, const char* name, int32_t renderList) {
    if (!model || !gPool.canObtain()) return nullptr;
    void* memory = gPool.obtain();
    if (!memory) return nullptr;
    Entity* entity = new (memory) Entity(model, name);
    // With another list number the entity is created but not handed to the renderer.
    if (renderList == 0 || renderList == 1) {
        if (Render* render = render::getRender()) render->addEntity(entity, renderList);
    }
    return entity;
}

Entity::Entity(Model* model, const char* name) : mModel(model) {
    mModel->addRef();
    if (name) std::strncpy(mName, name, kNameCapacity - 1);
    // Without bones there is no pose, and update and the joint getters stop early. The zeroed
    // joints only hold the place until the first update copies the bones in.
    if (mModel->hasSkeleton() && mModel->getNumBones() > 0) {
        const size_t bytes = size_t(mModel->getNumBones()) * sizeof(JointPose);
        mPose = static_cast<JointPose*>(zev_malloc(uint32_t(bytes)));
        if (mPose) std::memset(static_cast<void*>(mPose), 0, bytes);
    }
    mShaderSlot = SSIEntityDefault::getSlot(mPose ? 2 : 1);
}

Entity::~Entity() {
    if (mRenderList != Render::kNoEntityList) {
        if (Render* render = render::getRender()) render->removeEntity(this);
    }
    // Entities that followed this one follow nothing now.
    for (Entity* e = mNext; e; e = e->mNext) {
        if (e->mParent == this) {
            e->mParent = nullptr;
            e->mParentJoint = -1;
        }
    }
    // The direct followers have just lost their parent, so the run is this entity alone and they
    // stay in the chain.
    unlinkFromChain();
    if (mMaterial) mMaterial->release();
    mModel->release();
    zev_free(mPose);
}

void Entity::destroyOne(Entity* entity) {
    entity->~Entity();
    gPool.remove(entity);
}

void Entity::remove(Entity* entity) {
    if (!entity) return;
    // The attached entities lie behind it in its chain (bounded by the pool); found before any is destroyed.
    Entity* attached[kPoolSize];
    uint32_t count = 0;
    for (Entity* e = entity->mNext; e && count < kPoolSize; e = e->mNext) {
        if (e->isAttachedTo(entity)) attached[count++] = e;
    }
    // Destroying an entity clears the parent of its followers, which would then no longer count as
    // attached; hence the list made beforehand.
    for (uint32_t i = 0; i < count; ++i) destroyOne(attached[i]);
    destroyOne(entity);
}

void Entity::destroyChain(Entity* first) {
    while (first) {
        // Read first, because the entity's memory goes back to the pool.
        Entity* next = first->mNext;
        destroyOne(first);
        first = next;
    }
}

// Follows the parents upwards, so indirect attachment counts as well. There can't be more
// ancestors than pool entries, which bounds the walk.
bool Entity::isAttachedTo(const Entity* ancestor) const {
    int32_t guard = int32_t(kPoolSize);
    for (const Entity* p = mParent; p && guard > 0; p = p->mParent, --guard) {
        if (p == ancestor) return true;
    }
    return false;
}

// Relies on the attached entities following without a gap; the first one that is not attached ends
// the run.
Entity* Entity::lastAttached() {
    Entity* last = this;
    while (last->mNext && last->mNext->isAttachedTo(this)) last = last->mNext;
    return last;
}

// Takes out this entity together with its attached run. The parent fields are left alone, so the
// caller has to set them.
void Entity::unlinkFromChain() {
    Entity* last = lastAttached();
    if (mPrev) mPrev->mNext = last->mNext;
    if (last->mNext) last->mNext->mPrev = mPrev;
    mPrev = nullptr;
    last->mNext = nullptr;
}

// In the chain P, A, X, Y with Y attached to X, linking X behind P gives P, X, Y, A. The parent
// must not be part of the moved run, which setParent checks.
void Entity::linkBehind(Entity* parent) {
    Entity* last = lastAttached();
    unlinkFromChain();
    mPrev = parent;
    last->mNext = parent->mNext;
    if (last->mNext) last->mNext->mPrev = last;
    parent->mNext = this;
}

void Entity::setColor(float r, float g, float b, float a) {
    mColor[0] = r;
    mColor[1] = g;
    mColor[2] = b;
    mColor[3] = a;
}

void Entity::setRenderState(bool cullFace, bool depthWrite, int32_t blendMode) {
    mCullFace = cullFace;
    mDepthWrite = depthWrite;
    mBlendMode = blendMode;
}

void Entity::setMaterial(Material* material) {
    // The new reference is taken first, so setting the same material again can't drop its last
    // one.
    if (material) material->addRef();
    if (mMaterial) mMaterial->release();
    mMaterial = material;
}

// Null on an entity without parent changes nothing. While a parent is set, each update overwrites
// position, rotation and scale with values taken from it.
void Entity::setParent(Entity* parent, int32_t joint) {
    if (parent == this || (parent && parent->isAttachedTo(this))) return;  // no cycles
    if (parent) {
        linkBehind(parent);
        mParent = parent;
        mParentJoint = joint;
    } else if (mParent) {
        unlinkFromChain();
        mParent = nullptr;
        mParentJoint = -1;
    }
}

// Looks only behind this entity, but goes on past its attached run to the end of the chain. The
// first match wins.
Entity* Entity::findByName(const char* name) const {
    if (!name) return nullptr;
    for (Entity* e = mNext; e; e = e->mNext) {
        if (std::strcmp(e->mName, name) == 0) return e;
    }
    return nullptr;
}

void Entity::play(int32_t animation, int32_t track, float crossFade) {
    Anim* anim = mModel->getAnimation(animation);
    if (!anim || track < 0 || track >= kNumTracks) return;
    AnimTrack& t = mTracks[track];
    // A slot starts at time 0, without looping and at speed 1, so loop and speed have to be set
    // after play.
    const AnimSlot slot{anim, 0.0f, false, 1.0f};
    // A fade needs something to fade from; on an empty track the animation starts at once. A play
    // during a fade replaces the incoming animation and restarts the fade.
    if (crossFade > 0.0f && t.current.anim) {
        t.next = slot;
        t.fadeDuration = crossFade;
    } else {
        t.current = slot;
        t.next = AnimSlot{};
        t.fadeDuration = 0.0f;
    }
    t.fadeElapsed = 0.0f;
}

void Entity::stop(int32_t animation, int32_t track) {
    Anim* anim = mModel->getAnimation(animation);
    if (!anim || track < 0 || track >= kNumTracks) return;
    AnimTrack& t = mTracks[track];
    if (holds(t.current, anim)) t.current = AnimSlot{};
    if (holds(t.next, anim)) t.next = AnimSlot{};
    // If the outgoing animation was stopped during a fade, the incoming one takes over at once, so
    // next is never filled while current is empty.
    if (!t.current.anim) {
        t.current = t.next;
        t.next = AnimSlot{};
        t.fadeElapsed = t.fadeDuration = 0.0f;
    } else if (!t.next.anim) {
        t.fadeElapsed = t.fadeDuration = 0.0f;
    }
}

void Entity::setAnimLoop(int32_t animation, bool loop) {
    Anim* anim = mModel->getAnimation(animation);
    for (AnimTrack& t : mTracks) {
        for (AnimSlot* slot : {&t.current, &t.next}) {
            if (holds(*slot, anim)) slot->loop = loop;
        }
    }
}

void Entity::setAnimSpeedCoef(int32_t animation, float speed) {
    Anim* anim = mModel->getAnimation(animation);
    for (AnimTrack& t : mTracks) {
        for (AnimSlot* slot : {&t.current, &t.next}) {
            if (holds(*slot, anim)) slot->speed = speed;
        }
    }
}

void Entity::advance(AnimSlot& slot, float dt) {
    if (!slot.anim) return;
    const float duration = slot.anim->getDuration();
    slot.time += slot.speed * dt;
    if (slot.time > duration) {
        // With duration 1, a time of 1.25 becomes 0.25 when looping and 1 otherwise. Running
        // backwards, -0.25 becomes 0.75 or 0.
        slot.time = slot.loop && duration > 0.0f ? std::fmod(slot.time, duration) : duration;
    } else if (slot.time < 0.0f) {
        slot.time = slot.loop ? duration + slot.time : 0.0f;
        if (slot.time < 0.0f) slot.time = 0.0f;  // a step longer than the animation
    }
}

void Entity::updateTrack(AnimTrack& t, float dt, JointPose* work) {
    const int32_t n = mModel->getNumBones();
    const Joint* bones = mModel->getBones();
    advance(t.current, dt);
    advance(t.next, dt);
    if (t.fadeDuration > 0.0f) {
        t.fadeElapsed += dt;
        if (t.fadeElapsed >= t.fadeDuration) {
            // The incoming animation keeps the time it has reached, so it goes on without a jump
            // when the fade ends.
            t.current = t.next;
            t.next = AnimSlot{};
            t.fadeElapsed = t.fadeDuration = 0.0f;
        }
    }
    if (!t.current.anim) return;
    // Starting from the bones gives a defined pose even when sample refuses the animation for its
    // joint count.
    for (int32_t j = 0; j < n; ++j) work[j] = JointPose{bones[j].position, bones[j].orientation};
    t.current.anim->sample(work, n, pmCopy, t.current.time, 0.0f);
    if (t.next.anim) {
        // With a fade of 0.5 seconds and 0.2 elapsed, the incoming animation weighs 0.4.
        const float weight = t.fadeDuration > 0.0f ? t.fadeElapsed / t.fadeDuration : 0.0f;
        t.next.anim->sample(work, n, pmBlend, t.next.time, weight);
    }
    // The sampled pose is taken relative to the bones before it is applied, so that several tracks
    // can build on the same mPose.
    for (int32_t j = 0; j < n; ++j) {
        pose::combine(work[j], JointPose{bones[j].position, bones[j].orientation}, pmDelta, 0.0f);
        pose::combine(mPose[j], work[j], pmApply, 0.0f);
    }
}

void Entity::update(float dt) {
    if (mParent) {
        if (mParentJoint < 0) {
            mPosition = mParent->mPosition;
            mRotation = mParent->mRotation;
        } else {
            mPosition = mParent->getJointPosition(mParentJoint);
            mRotation = mParent->getJointRotation(mParentJoint);
        }
        mScale = mParent->mScale;
    }
    if (!mPose) return;
    const int32_t n = mModel->getNumBones();
    const Joint* bones = mModel->getBones();
    // The pose is rebuilt from the bones on each update; otherwise the tracks' movement would pile
    // up from frame to frame.
    for (int32_t j = 0; j < n; ++j) mPose[j] = JointPose{bones[j].position, bones[j].orientation};
    // One buffer serves the tracks in turn, as updateTrack refills it. The model must not have
    // more than pose::kMaxJoints bones.
    JointPose work[pose::kMaxJoints];
    for (AnimTrack& t : mTracks) {
        if (t.current.anim) updateTrack(t, dt, work);
    }
}

glm::vec3 Entity::getJointPosition(int32_t joint) const {
    // Without a pose, or for a joint out of range, the answer is the world origin and not the
    // entity's position.
    if (!mPose || joint < 0 || joint >= mModel->getNumBones()) return glm::vec3(0.0f);
    const glm::vec3 offset = (mRotation * mPose[joint].position) * mScale;
    // Entity space has y upward, world positions y downward.
    return glm::vec3(mPosition.x + offset.x, mPosition.y - offset.y, mPosition.z + offset.z);
}

glm::quat Entity::getJointRotation(int32_t joint) const {
    if (!mPose || joint < 0 || joint >= mModel->getNumBones()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return mRotation * mPose[joint].orientation;
}
