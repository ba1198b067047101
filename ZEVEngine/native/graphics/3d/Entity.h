#pragma once

#include <cstdint>

#include "ZEVEngine/native/graphics/3d/pose.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/tools/flag_set.h"

class Anim;
class Material;
class Model;
struct EntityShaderSlot;

enum EntityFlag : uint8_t {
    efHidden = 0x01,
};

// One animation playing on a track: non-owning; time in seconds.
struct AnimSlot {
    Anim* anim = nullptr;
    float time = 0.0f;
    bool loop = false;
    float speed = 1.0f;
};

// A track plays its current animation and cross-fades into the next one.
struct AnimTrack {
    AnimSlot current;
    AnimSlot next;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
};

// A drawable instance of a model with its own place, colour, render state and pose, playing up to two animation
// tracks with cross-fades. Attached entities follow their parent (or one of its joints) and are linked directly
// behind it, so a parent and everything attached to it form one chain; the renderer draws a chain where the sprite
// carrying it stands. Entity space has y growing upward: the world y of a position is negated when drawn. From
// the pool "entity_3d".
class Entity : public FlagSet<uint8_t, uint8_t>, public lifetime::LiveObject {
public:
    static constexpr uint32_t kPoolSize = 256;
    static constexpr int32_t kNumTracks = 2;
    static constexpr int32_t kNameCapacity = 32;

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();
    // Null (silently) without a model or with the pool exhausted; list 0 or 1 also registers it with the renderer.
    static Entity* create(Model* model, const char* name, int32_t renderList);
    // Destroys the entity and the entities attached to it (directly or through others).
    static void remove(Entity* entity);
    // Destroys the entity and every entity linked behind it (the renderer's shutdown).
    static void destroyChain(Entity* first);
    static int32_t getNumObtained();

    void setPosition(float x, float y, float z) { mPosition = glm::vec3(x, y, z); }
    void setRotation(const glm::quat& rotation) { mRotation = rotation; }
    void setScale(float x, float y, float z) { mScale = glm::vec3(x, y, z); }
    void setColor(float r, float g, float b, float a);
    void setHidden(bool hidden) { setFlag(efHidden, hidden); }
    bool isHidden() const { return hasFlag(efHidden); }
    void setRenderState(bool cullFace, bool depthWrite, int32_t blendMode);
    // Takes a reference; null draws with the model's default material.
    void setMaterial(Material* material);

    // Follows parent (joint -1: the parent itself), linked directly behind it with what is attached to it; null
    // detaches it, with what is attached to it, into a chain of their own.
    void setParent(Entity* parent, int32_t joint);
    // The first entity behind this one in its chain with that name.
    Entity* findByName(const char* name) const;

    void play(int32_t animation, int32_t track, float crossFade);
    void stop(int32_t animation, int32_t track);
    void setAnimLoop(int32_t animation, bool loop);
    void setAnimSpeedCoef(int32_t animation, float speed);
    // Follows the parent, then advances the tracks and rebuilds the pose.
    void update(float dt);

    // A joint's place in entity space: (0, 0, 0) and identity without a pose or for a joint out of range.
    glm::vec3 getJointPosition(int32_t joint) const;
    glm::quat getJointRotation(int32_t joint) const;

    const char* getName() const { return mName; }
    Model* getModel() const { return mModel; }
    Material* getMaterial() const { return mMaterial; }
    const glm::vec3& getPosition() const { return mPosition; }
    const glm::quat& getRotation() const { return mRotation; }
    const glm::vec3& getScale() const { return mScale; }
    const float* getColor() const { return mColor; }
    bool getCullFace() const { return mCullFace; }
    bool getDepthWrite() const { return mDepthWrite; }
    int32_t getBlendMode() const { return mBlendMode; }
    const JointPose* getPose() const { return mPose; }
    const AnimTrack& getTrack(int32_t track) const { return mTracks[track]; }
    Entity* getParent() const { return mParent; }
    int32_t getParentJoint() const { return mParentJoint; }
    EntityShaderSlot* getShaderSlot() const { return mShaderSlot; }

    int32_t getRenderList() const { return mRenderList; }
    void setRenderList(int32_t list) { mRenderList = list; }
    Entity* getNext() const { return mNext; }
    Entity* getPrev() const { return mPrev; }

private:
    Entity(Model* model, const char* name);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // The last of the entities attached to this one (directly or through others), which lie right behind it; this
    // one when none is.
    Entity* lastAttached();
    // Takes this entity and what is attached to it out of their chain.
    void unlinkFromChain();
    void linkBehind(Entity* parent);
    bool isAttachedTo(const Entity* ancestor) const;
    void advance(AnimSlot& slot, float dt);
    void updateTrack(AnimTrack& track, float dt, JointPose* work);
    static void destroyOne(Entity* entity);

    Entity* mPrev = nullptr;
    Entity* mNext = nullptr;
    Model* mModel = nullptr;
    Material* mMaterial = nullptr;
    glm::vec3 mPosition{0.0f};
    glm::quat mRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 mScale{1.0f};
    JointPose* mPose = nullptr;
    AnimTrack mTracks[kNumTracks];
    Entity* mParent = nullptr;
    int32_t mParentJoint = -1;
    int32_t mRenderList = 2;  // 0 or 1, 2 for none
    char mName[kNameCapacity] = {};
    EntityShaderSlot* mShaderSlot = nullptr;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool mCullFace = true;
    bool mDepthWrite = true;
    int32_t mBlendMode = 6;  // replace
};
