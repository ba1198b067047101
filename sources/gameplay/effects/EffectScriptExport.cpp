/*
 * Gives scripts the factories for game sprites, sprite templates and the timed affectors that
 * change sprites and sounds. A Lua call reaches a small create function, which puts its arguments
 * in the order of the affector's constructor; wrap or wrapSound then charges the new object to the
 * script memory account and returns it in a wrapper that holds a reference. Sprite affectors come
 * from affector_buffer and sound affectors from plain new, but both follow the same ownership
 * steps. Game sprites travel as bare pointers and are admitted through the scripts' share of the
 * pool. exportAll binds the functions to their Lua names.
 */
#include "sources/gameplay/effects/EffectScriptExport.h"

#include <cstdint>
#include <limits>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameplay/effects/chain_affectors.h"
#include "sources/gameplay/effects/emitter_affectors.h"
#include "sources/gameplay/effects/motion_affectors.h"
#include "sources/gameplay/effects/setter_affectors.h"
#include "sources/gameplay/effects/sound_affectors.h"
#include "sources/gameplay/effects/stretch_affectors.h"
#include "sources/gameplay/effects/trajectory_affectors.h"
#include "sources/gameplay/effects/value_affectors.h"
#include "sources/gameplay/map/GameLuaObjectScriptExport.h"

namespace {

using Wrapper = GameSprite::AffectorWrapper;

// A script wrapper over a new affector; the wrapper keeps the only reference, and the affector holds its object on
// the script memory account (refused: an empty wrapper).
ScriptAffectorWrapper wrap(GameSprite::Affector* affector) {
    // The charge comes before the wrapper exists, so a refusal can drop the creation reference and
    // still return a usable, empty wrapper. A null affector skips the charge and ends as an empty
    // wrapper too.
    if (affector && !luaScriptMemory::holdForScript(affector->scriptMemory(), affector->memoryBytes(), "Affector")) {
        affector->release();
        affector = nullptr;
    }
    ScriptAffectorWrapper wrapper(affector);
    // The wrapper has taken its own reference by now, so the count goes 1, 2, 1. Releasing before
    // the wrapper was built would drop the last reference and leave it a dead pointer.
    if (affector) affector->release();
    return wrapper;
}

// Arguments travel by value with their deduced types, so each create function must pass them in
// the order of T's constructor. Two swapped floats would compile without complaint.
template <class T, class... Args>
ScriptAffectorWrapper makeWrapped(Args... args) {
    return wrap(affector_buffer::make<T>(args...));
}

// Lends the affector inside a wrapper without adding a reference here. A null wrapper and an empty
// one both give null.
GameSprite::Affector* heldBy(const Wrapper* wrapper) { return wrapper ? wrapper->get() : nullptr; }

// Game sprites over a script's sprite, each from the scripts' share of the pool and holding its pool slot on the
// script memory account (refused: ended, an owned sprite with it; past the share: not made, an owned sprite ended).
GameSprite* createForScript(Sprite* sprite, uint8_t flags) {
    // With gsOwnsSprite the sprite was handed over by the call itself, so a refusal has to destroy
    // it here. An externally managed sprite is left to its owner.
    if (!GameSprite::scriptShare().admit("GameSprite_create")) {
        if (sprite && (flags & gsOwnsSprite)) sprite->destroy();
        return nullptr;
    }
    return luaScriptMemory::makeForScript(
        GameSprite::scriptShare(), "GameSprite_create", [&] { return GameSprite::create(sprite, flags, nullptr, -1); },
        &GameSprite::remove);
}
// The flags settle who ends the sprite. The externally managed variants leave out gsOwnsSprite, so
// their sprite survives a refusal; createFromAnimSprite and its waiting variant give it away with
// the call, even when no game sprite comes back.
GameSprite* createFromExternallyManagedSprite(Sprite* sprite) { return createForScript(sprite, 0); }
GameSprite* createFromAnimSprite(AnimSprite* sprite) { return createForScript(sprite, gsOwnsSprite | gsAnimSprite); }
GameSprite* createFromAnimSpriteAndWaitFinish(AnimSprite* sprite) {
    return createForScript(sprite, gsOwnsSprite | gsAnimSprite | gsWaitAnimFinish);
}
// Sets no gsAnimSprite although it takes an AnimSprite, so it equals the plain sprite call; the
// updatable variant below is the one that sets the flag.
GameSprite* createFromExternallyManagedAnimSprite(AnimSprite* sprite) { return createForScript(sprite, 0); }
GameSprite* createFromExternallyManagedUpdatableAnimSprite(AnimSprite* sprite, bool wait) {
    return createForScript(sprite, wait ? gsAnimSprite | gsWaitAnimFinish : gsAnimSprite);
}
// The address is only a number: it doesn't keep the game sprite alive, and another object may have
// the same one later.
uint64_t getGameSpriteAddress(GameSprite* gameSprite) { return reinterpret_cast<uintptr_t>(gameSprite); }
int32_t getVaryGameEffectsQueue() { return game_queues::kEffectsQueue; }
GameSpriteTemplate* createGameSpriteTemplate(const char* name, int16_t layer) {
    // Passes -1 where the particle template names kParticlesQueue, the queue that
    // removeAllParticles clears.
    return GameSpriteTemplate::create(name, layer, gsOwnsSprite, -1);
}
GameSpriteTemplate* createGameSpriteTemplateForParticle(const char* name, int16_t layer) {
    return GameSpriteTemplate::create(name, layer, gsOwnsSprite, game_queues::kParticlesQueue);
}
void removeAllParticles() { vary::clearQueue(game_queues::kParticlesQueue); }

// A clone goes through wrap like a new affector, so it is charged separately and can come back
// empty while the original stays as it was.
ScriptAffectorWrapper cloneWrapper(ScriptAffectorWrapper* wrapper) {
    return wrap(wrapper && wrapper->get() ? wrapper->get()->clone() : nullptr);
}

// Compares by identity with the metatable registered under that name. The index is used before
// anything is pushed, so a relative one works too. Without a metatable lua_getmetatable pushes
// nothing, hence the return before the pop; otherwise two values are pushed and both are popped.
bool isUserdataOf(lua_State* L, int index, const char* metatable) {
    if (!lua_getmetatable(L, index)) return false;
    lua_getfield(L, LUA_REGISTRYINDEX, metatable);
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

// Script affectors travel only inside wrappers, which keep their reference: a wrapper is answered with the count
// it leaves untouched, and nothing else is taken for an affector.
int releaseAffector(lua_State* L) {
    const int type = lua_type(L, 1);
    // Nil and a missing argument answer 0 quietly; other wrong types answer 0 with a log line.
    if (type == LUA_TNIL || type == LUA_TNONE) {
        lua_pushinteger(L, 0);
        return 1;
    }
    if (type != LUA_TUSERDATA) {
        zev_log(elWarning, __FILE__, "ReleaseAffector", __LINE__, "function must return a userdata [%s], index: %d\n",
                lua_typename(L, type), 1);
        lua_pushinteger(L, 0);
        return 1;
    }
    // The metatable check has to pass before the container is read: any full or light userdata
    // gets past the type test above, and the cast alone would treat foreign memory as a
    // LuaPtrContainer. The && below leaves getObject uncalled when the check fails.
    const bool wrapper = isUserdataOf(L, 1, luaClassName<ScriptAffectorWrapper>()) ||
                         isUserdataOf(L, 1, luaClassName<GameSprite::AffectorWrapper>());
    auto* container = static_cast<LuaPtrContainer*>(lua_touserdata(L, 1));
    const auto* held = wrapper && container ? static_cast<const Wrapper*>(container->getObject()) : nullptr;
    if (!held) {
        ZEV_LOG_ERROR("ReleaseAffector takes an affector wrapper; nothing is released\n");
        lua_pushinteger(L, 0);
        return 1;
    }
    ZEV_LOG_WARNING("ReleaseAffector: the wrapper keeps its reference until it is collected\n");
    // An affector held only by its wrapper answers 1, and an empty wrapper answers 0.
    lua_pushinteger(L, held->get() ? held->get()->getRefCount() : 0);
    return 1;
}

// Calls with a time window open with its begin b and end e, while this constructor wants the two
// values first. The order differs by class (AlphaAffector below takes b and e first), so check the
// constructor before adding or changing a call.
ScriptAffectorWrapper createPositionAffector(float b, float e, Vec2 from, Vec2 to) {
    return makeWrapped<PositionAffector>(from, to, b, e);
}
ScriptAffectorWrapper createScaleAffector(float b, float e, Vec2 from, Vec2 to) {
    return makeWrapped<ScaleAffector>(from, to, b, e);
}
ScriptAffectorWrapper createScalePulseAffector(float b, float e, Vec2 from, Vec2 to, float period) {
    return makeWrapped<ScalePulseAffector>(from, to, b, e, period);
}
ScriptAffectorWrapper createAlphaAffector(float b, float e, float from, float to) {
    return makeWrapped<AlphaAffector>(b, e, from, to);
}
ScriptAffectorWrapper createAlphaAffectorSineStyle(float b, float e, float alpha1, float alpha2, float frequency) {
    // The alphas reach the constructor in the reverse of the script order: alpha1 0.2 and alpha2
    // 0.8 are passed as 0.8, then 0.2. BlinkAffector below takes them in script order.
    return makeWrapped<AlphaAffectorSineStyle>(b, e, alpha2, alpha1, frequency);
}
ScriptAffectorWrapper createBlinkAffector(float b, float e, float alpha1, float alpha2, float period) {
    return makeWrapped<BlinkAffector>(b, e, alpha1, alpha2, period);
}
ScriptAffectorWrapper createRotateAffector(float b, float e, float from, float to) {
    return makeWrapped<RotateAffector>(b, e, from, to);
}
ScriptAffectorWrapper createEmitterAffector(float b, float e, GameSpriteTemplate* tmpl, float period, float spread,
                                            int16_t layerOffset) {
    return makeWrapped<EmitterAffector>(tmpl, layerOffset, b, e, period, spread);
}
ScriptAffectorWrapper createSetFrameAffector(float delay, int32_t frame) {
    // A setter takes a single delay in place of a window.
    return makeWrapped<SetFrameAffector>(delay, frame);
}
ScriptAffectorWrapper createSetVisibleAffector(float delay, bool visible) {
    return makeWrapped<SetVisibleAffector>(delay, visible);
}
ScriptAffectorWrapper createUpdateLayerAffector(float b, float e, int32_t offset) {
    return makeWrapped<UpdateLayerAffector>(offset, b, e);
}
ScriptAffectorWrapper createFollowLayerAffector(float b, float e, Sprite* target, int32_t offset) {
    return makeWrapped<FollowLayerAffector>(target, offset, b, e);
}
ScriptAffectorWrapper createFollowSpriteAffector(float b, float e, Sprite* target, Vec2 offset) {
    return makeWrapped<FollowSpriteAffector>(target, offset, b, e);
}
ScriptAffectorWrapper createAdvancedRocketTrajectoryAffector(float b, float e, float angle, GameLuaObject* from,
                                                             Vec2 fromOffset, GameLuaObject* to, Vec2 toOffset) {
    // The angle stands before the objects in the script call but last in the constructor; the
    // height in the multi rocket and grenade calls moves the same way.
    return makeWrapped<AdvancedRocketTrajectoryAffector>(from, fromOffset, to, toOffset, b, e, angle);
}
ScriptAffectorWrapper createRotateOnTrajectoryAffector(float b, float e, float angleOffset, Vec2 start) {
    return makeWrapped<RotateOnTrajectoryAffector>(b, e, angleOffset, start);
}
ScriptAffectorWrapper createMultiRocketTrajectoryAffector(float b, float e, float height, GameLuaObject* from,
                                                          Vec2 fromOffset, GameLuaObject* to, Vec2 toOffset) {
    return makeWrapped<MultiRocketTrajectoryAffector>(from, fromOffset, to, toOffset, b, e, height);
}
ScriptAffectorWrapper createRandomPositionOffsetAffector(float delay, Vec2 offset, Vec2 range) {
    return makeWrapped<RandomPositionOffsetAffector>(delay, offset, range);
}
ScriptAffectorWrapper createRandomPositionAffector(float delay, Vec2 base, Vec2 range) {
    return makeWrapped<RandomPositionAffector>(delay, base, range);
}
ScriptAffectorWrapper createRandomScaleAffector(float b, float e, Vec2 min, Vec2 max, Vec2 factor) {
    // One class serves both random scale calls, told apart by the flag: false here with full
    // vectors, true in the proportional call below.
    return makeWrapped<RandomScaleAffector>(min, max, factor, false, b, e);
}
ScriptAffectorWrapper createRandomProportionScaleAffector(float b, float e, float min, float max, float factor) {
    // Only x carries the script's numbers, and y is filled with 1: min 0.5, max 1.5 and factor 2
    // become (0.5, 1), (1.5, 1) and (2, 1).
    return makeWrapped<RandomScaleAffector>(Vec2(min, 1.0f), Vec2(max, 1.0f), Vec2(factor, 1.0f), true, b, e);
}
// The second object is called objectB because b is already the begin time. Each overlap stays next
// to the offset of its own object, here and in the constructor.
ScriptAffectorWrapper createStretchSpriteBetweenPointsWithOverlapAffector(float b, float e, GameLuaObject* a,
                                                                         Vec2 offsetA, Vec2 overlapA,
                                                                         GameLuaObject* objectB, Vec2 offsetB,
                                                                         Vec2 overlapB) {
    return makeWrapped<StretchSpriteBetweenPointsWithOverlapAffector>(a, offsetA, overlapA, objectB, offsetB,
                                                                      overlapB, b, e);
}
ScriptAffectorWrapper createStretchSpriteBetweenSpritesAffector(float b, float e, Sprite* a, Vec2 offsetA,
                                                                Sprite* spriteB, Vec2 offsetB) {
    return makeWrapped<StretchSpriteBetweenSpritesAffector>(a, offsetA, spriteB, offsetB, b, e);
}
ScriptAffectorWrapper createFollowPositionAffector(float b, float e, GameLuaObject* object, Vec2 offset) {
    return makeWrapped<FollowPositionAffector>(object, offset, b, e);
}
ScriptAffectorWrapper createFloatAffector(float b, float e, float period, float base, float amplitude) {
    return makeWrapped<FloatAffector>(b, e, period, base, amplitude);
}
ScriptAffectorWrapper createFloatVecAffector(float b, float e, float period, float baseX, float amplitudeX,
                                             float baseY, float amplitudeY) {
    return makeWrapped<FloatVecAffector>(b, e, period, baseX, amplitudeX, baseY, amplitudeY);
}
ScriptAffectorWrapper createLoopAnotherAffector(float firstDelay, float delay, float randomDelay, Wrapper* prototype) {
    // The constructor gets the bare affector, not its wrapper; nil or an empty wrapper arrives as
    // null.
    return makeWrapped<LoopAnotherAffector>(heldBy(prototype), firstDelay, delay, randomDelay);
}
ScriptAffectorWrapper createSequenceAffector(float firstDelay, Wrapper* first, float secondDelay, Wrapper* second) {
    // The script pairs each delay with its affector, but the constructor wants both affectors and
    // then both delays. Swapped delays would still compile, so keep firstDelay ahead of
    // secondDelay.
    return makeWrapped<SequenceAffector>(heldBy(first), heldBy(second), firstDelay, secondDelay);
}
ScriptAffectorWrapper createRandomRotateAffector(float b, float e, float base, float range) {
    return makeWrapped<RandomRotateAffector>(b, e, base, range);
}
ScriptAffectorWrapper createGrenadeTrajectoryAffector(float b, float e, float height, GameLuaObject* from,
                                                      Vec2 fromOffset, GameLuaObject* to, Vec2 toOffset) {
    return makeWrapped<GrenadeTrajectoryAffector>(from, fromOffset, to, toOffset, b, e, height);
}
ScriptAffectorWrapper createMoveFromObjectToObjectAffector(float b, float e, GamePosition* from, Vec2 fromOffset,
                                                           GamePosition* to, Vec2 toOffset) {
    return makeWrapped<MoveFromObjectToObjectAffector>(from, fromOffset, to, toOffset, b, e);
}
ScriptAffectorWrapper createRectEmitterAffector(float b, float e, GameSpriteTemplate* tmpl, float period,
                                                float spread, Vec2 offset, Vec2 area, int32_t layer,
                                                int16_t layerSpread, float angle, float angleSpread) {
    // Offset, area and the two layer values move ahead of the window here, while the angles stay
    // last.
    return makeWrapped<RectEmitterAffector>(tmpl, offset, area, layer, layerSpread, b, e, period, spread, angle,
                                            angleSpread);
}
ScriptAffectorWrapper createVelocityAffector(float b, float e, Vec2 velocity, Vec2 acceleration,
                                             float accelerationBegin, float accelerationEnd) {
    // The argument count picks the VelocityAffector constructor: six here, eight in the random
    // call below, which puts each spread right behind its value. The acceleration has its own
    // begin and end, apart from b and e.
    return makeWrapped<VelocityAffector>(velocity, acceleration, b, e, accelerationBegin, accelerationEnd);
}
ScriptAffectorWrapper createRandomVelocityAffector(float b, float e, Vec2 velocity, Vec2 velocitySpread,
                                                   Vec2 acceleration, Vec2 accelerationSpread,
                                                   float accelerationBegin, float accelerationEnd) {
    return makeWrapped<VelocityAffector>(velocity, velocitySpread, acceleration, accelerationSpread, b, e,
                                         accelerationBegin, accelerationEnd);
}
ScriptAffectorWrapper createSetHueAffector(float delay, float hue) { return makeWrapped<SetHueAffector>(delay, hue); }
ScriptAffectorWrapper createSetColorAffector(float delay, uint32_t color) {
    return makeWrapped<SetColorAffector>(delay, color);
}
// Lets a script ask for a window without an end. An AffectorInterval with this end never finishes
// and its progress stays 0: begin 0 and time 5 give 5 / infinity = 0.
double floatInfinity() { return std::numeric_limits<double>::infinity(); }

// Sound affectors, held by GameSound_AffectorWrapper values; each holds its object on the script memory account
// (refused: an empty wrapper).
GameSound::AffectorWrapper wrapSound(GameSound::Affector* affector) {
    // Keeps the order used in wrap: a refused affector is released before the wrapper is built, an
    // accepted one gives up its creation reference only afterwards.
    if (affector &&
        !luaScriptMemory::holdForScript(affector->scriptMemory(), affector->memoryBytes(), "Sound affector")) {
        affector->release();
        affector = nullptr;
    }
    GameSound::AffectorWrapper wrapper(affector);
    if (affector) affector->release();
    return wrapper;
}
GameSound::AffectorWrapper cloneSoundWrapper(GameSound::AffectorWrapper* wrapper) {
    // The copy is charged as a new sound affector; a nil or empty source gives an empty wrapper.
    return wrapSound(wrapper && wrapper->get() ? wrapper->get()->clone() : nullptr);
}
GameSound::AffectorWrapper createSpeedAffector(float b, float e, float from, float to) {
    return wrapSound(new SpeedAffector(b, e, from, to));
}
GameSound::AffectorWrapper createVolumeAffector(float b, float e, float from, float to) {
    return wrapSound(new VolumeAffector(b, e, from, to));
}

}  // namespace

namespace effect_export {

void exportAll() {
    // The strings are what scripts call, so a C++ function can be renamed freely while a changed
    // string breaks its callers.
    luaExportFunctions({
        {"GameSprite_createFromExternallyManagedSprite", luaFunction<&createFromExternallyManagedSprite>},
        {"GameSprite_createFromAnimSprite", luaFunction<&createFromAnimSprite>},
        {"GameSprite_createFromAnimSpriteAndWaitFinish", luaFunction<&createFromAnimSpriteAndWaitFinish>},
        {"GameSprite_createFromExternallyManagedAnimSprite", luaFunction<&createFromExternallyManagedAnimSprite>},
        {"GameSprite_createFromExternallyManagedUpdatableAnimSprite",
         luaFunction<&createFromExternallyManagedUpdatableAnimSprite>},
        {"getGameSpriteAddress", luaFunction<&getGameSpriteAddress>},
        {"getVaryGameEffectsQueue", luaFunction<&getVaryGameEffectsQueue>},
        {"createGameSpriteTemplate", luaFunction<&createGameSpriteTemplate>},
        {"createGameSpriteTemplateForParticle", luaFunction<&createGameSpriteTemplateForParticle>},
        {"removeAllParticles", luaFunction<&removeAllParticles>},
    });
    luaExportClass<ScriptAffectorWrapper>({
        {"clone", luaMethod<&cloneWrapper>},
    });
    // releaseAffector goes in as a raw Lua C function, unlike its neighbours, because it inspects
    // the argument's Lua type itself and has to answer nil, strings and foreign userdata without a
    // conversion first.
    luaExportFunctions({
        {"ReleaseAffector", &releaseAffector},
        {"createPositionAffector", luaFunction<&createPositionAffector>},
        {"createScaleAffector", luaFunction<&createScaleAffector>},
        {"createScalePulseAffector", luaFunction<&createScalePulseAffector>},
        {"createAlphaAffector", luaFunction<&createAlphaAffector>},
        {"createAlphaAffectorSineStyle", luaFunction<&createAlphaAffectorSineStyle>},
        {"createBlinkAffector", luaFunction<&createBlinkAffector>},
        {"createRotateAffector", luaFunction<&createRotateAffector>},
        {"createEmitterAffector", luaFunction<&createEmitterAffector>},
        {"createSetFrameAffector", luaFunction<&createSetFrameAffector>},
        {"createSetVisibleAffector", luaFunction<&createSetVisibleAffector>},
        {"createUpdateLayerAffector", luaFunction<&createUpdateLayerAffector>},
        {"createFollowLayerAffector", luaFunction<&createFollowLayerAffector>},
        {"createFollowSpriteAffector", luaFunction<&createFollowSpriteAffector>},
        {"createAdvancedRocketTrajectoryAffector", luaFunction<&createAdvancedRocketTrajectoryAffector>},
        {"createRotateOnTrajectoryAffector", luaFunction<&createRotateOnTrajectoryAffector>},
        {"createMultiRocketTrajectoryAffector", luaFunction<&createMultiRocketTrajectoryAffector>},
        {"createRandomPositionOffsetAffector", luaFunction<&createRandomPositionOffsetAffector>},
        {"createRandomPositionAffector", luaFunction<&createRandomPositionAffector>},
        {"createRandomScaleAffector", luaFunction<&createRandomScaleAffector>},
        {"createRandomProportionScaleAffector", luaFunction<&createRandomProportionScaleAffector>},
        {"createStretchSpriteBetweenPointsWithOverlapAffector",
         luaFunction<&createStretchSpriteBetweenPointsWithOverlapAffector>},
        {"createStretchSpriteBetweenSpritesAffector", luaFunction<&createStretchSpriteBetweenSpritesAffector>},
        {"createFollowPositionAffector", luaFunction<&createFollowPositionAffector>},
        {"createFloatAffector", luaFunction<&createFloatAffector>},
        {"createFloatVecAffector", luaFunction<&createFloatVecAffector>},
        {"createLoopAnotherAffector", luaFunction<&createLoopAnotherAffector>},
        {"createSequenceAffector", luaFunction<&createSequenceAffector>},
        {"createRandomRotateAffector", luaFunction<&createRandomRotateAffector>},
        {"createGrenadeTrajectoryAffector", luaFunction<&createGrenadeTrajectoryAffector>},
        {"createMoveFromObjectToObjectAffector", luaFunction<&createMoveFromObjectToObjectAffector>},
        {"createRectEmitterAffector", luaFunction<&createRectEmitterAffector>},
        {"createVelocityAffector", luaFunction<&createVelocityAffector>},
        {"createRandomVelocityAffector", luaFunction<&createRandomVelocityAffector>},
        {"createSetHueAffector", luaFunction<&createSetHueAffector>},
        {"createSetColorAffector", luaFunction<&createSetColorAffector>},
        {"floatInfinity", luaFunction<&floatInfinity>},
    });
    // Sound wrappers are a class of their own, so clone on one reaches cloneSoundWrapper and never
    // the sprite version.
    luaExportClass<GameSound::AffectorWrapper>({
        {"clone", luaMethod<&cloneSoundWrapper>},
    });
    luaExportFunctions({
        {"createSpeedAffector", luaFunction<&createSpeedAffector>},
        {"createVolumeAffector", luaFunction<&createVolumeAffector>},
    });
}

}  // namespace effect_export
