#pragma once

#include <string>
#include <utility>

#include "ZEVEngine/native/lua/luaZevExport.h"

// A small exported interface that the tests drive from scripts.

struct TestMaterial {
    int id = 0;
};

struct TestSprite {
    int value = 0;
    float scale = 1.0f;
    std::string name;
    Vec2 position{0.0f, 0.0f};
    TestMaterial* material = nullptr;
    int calls = 0;

    int getValue() const { return value; }
    void setValue(int v) {
        ++calls;
        value = v;
    }
    float scaled(int v, float factor) const { return static_cast<float>(v) * factor * scale; }
    const char* getName() const { return name.empty() ? nullptr : name.c_str(); }
    void setName(const char* text) {
        ++calls;
        name = text ? text : "<null>";
    }
    const Vec2& getPosition() const { return position; }
    void setPosition(const Vec2& p) { position = p; }
    void setMaterial(TestMaterial* m) {
        ++calls;
        material = m;
    }
    TestMaterial* getMaterial() const { return material; }
    bool isVisible(bool flag) const { return flag; }
};

struct TestHero : TestSprite {
    int level = 7;
    int getLevel() const { return level; }
};

// The tests' objects outlive the script states they are pushed into.
ZEV_LUA_LASTING_CLASS(TestMaterial);
ZEV_LUA_LASTING_CLASS(TestSprite);
ZEV_LUA_LASTING_CLASS(TestHero);

// A value type held inside its userdata; counts live copies.
struct TestValue {
    static inline int live = 0;
    int number = 0;
    TestValue() { ++live; }
    explicit TestValue(int n) : number(n) { ++live; }
    TestValue(const TestValue& other) : number(other.number) { ++live; }
    TestValue& operator=(const TestValue&) = default;
    ~TestValue() { --live; }
};

// A pooled object that can go away while a script holds it.
struct TestParticle {
    int id = 0;
    int getId() const { return id; }
};
MemoryPool<TestParticle>& testParticlePool();
TestParticle* spawnTestParticle(int id);
void killTestParticle(TestParticle* particle);

// An object outside any pool that can be destroyed, or released for reuse, while a script holds it.
struct TestBuilding : lifetime::LiveObject {
    int level = 1;
    int getLevel() const { return level; }
    // Levels gained and the new level.
    std::pair<int, int> upgrade(int levels, bool instant) {
        level += instant ? levels * 2 : levels;
        return {instant ? levels * 2 : levels, level};
    }
};

struct TestBarracks : TestBuilding {
    int troops = 3;
    int getTroops() const { return troops; }
};

enum TestKind : uint8_t { tkNone = 0, tkOne = 1, tkTwo = 2 };

ZEV_LUA_CLASS(TestMaterial, "TestMaterial");
ZEV_LUA_CLASS(TestSprite, "TestSprite");
ZEV_LUA_DERIVED_CLASS(TestHero, TestSprite, "TestHero");
ZEV_LUA_CLASS(TestValue, "TestValue");
ZEV_LUA_CLASS(TestParticle, "TestParticle");
ZEV_POOLED_CLASS(TestParticle, testParticlePool);
ZEV_LUA_CLASS(TestBuilding, "TestBuilding");
ZEV_LUA_DERIVED_CLASS(TestBarracks, TestBuilding, "TestBarracks");

// Objects the scripts reach through the exported functions.
TestSprite& testSprite();
TestHero& testHero();
TestMaterial& testMaterial();
// Last arguments seen by the exported global functions.
struct TestSeen {
    TestSprite* sprite = nullptr;
    TestKind kind = tkNone;
    int number = -1;
    TestParticle* particle = nullptr;
    TestBuilding* building = nullptr;
};
TestSeen& testSeen();

// Appends the test interface to the three registries (once per process).
void registerTestExports();
