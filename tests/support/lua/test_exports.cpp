/*
 * Implements the functions and shared objects behind the test interface and registers them with
 * the Lua export layer. The take functions record their argument in testSeen(), where a test can
 * read it back, while the echo functions return theirs unchanged. The shared objects are
 * function-local statics, made on first use and handed out by reference. Particles instead live in
 * a pool, entered through spawnTestParticle and left through killTestParticle.
 */
#include "tests/support/lua/test_exports.h"

#include <string>
#include <string_view>
#include <tuple>

namespace {

TestSprite* getSprite() { return &testSprite(); }
TestHero* getHero() { return &testHero(); }
TestMaterial* getMaterial() { return &testMaterial(); }
// A typed null result, as opposed to a function that returns nothing.
TestSprite* getNoSprite() { return nullptr; }

// Keeps the pointer itself, so a test can check that a script passed on the very same object.
void takeSprite(TestSprite* sprite) { testSeen().sprite = sprite; }
void takeKind(TestKind kind) { testSeen().kind = kind; }
// In 64 bits: any two ints a script gives add up.
int64_t addNumbers(int a, int b) { return int64_t{a} + b; }

TestValue makeValue(int n) { return TestValue(n); }
// Takes its argument by value, so the copy counts in TestValue::live until the call ends.
int valueNumber(TestValue value) { return value.number; }

// Makes no new object: create(5) sets the shared sprite's value to 5 and returns that sprite, so
// an earlier result sees the change too.
TestSprite* createSprite(int value) {
    testSprite().value = value;
    return &testSprite();
}
int valueGetNumber(TestValue* self) { return self->number; }
void takeParticle(TestParticle* particle) { testSeen().particle = particle; }
void takeBuilding(TestBuilding* building) { testSeen().building = building; }

// Every argument as text, "|" between them.
std::string joinArgs(int a, int64_t b, bool c, std::string_view d, const char* e) {
    // For example 1, 2, true, "x" and a null pointer give "1|2|true|x|<null>".
    return std::to_string(a) + "|" + std::to_string(b) + "|" + (c ? "true" : "false") + "|" + std::string(d) + "|" +
           (e ? e : "<null>");
}
template <class T>
T echo(T value) {
    // Instantiated once per number type below, so each type's conversion is exercised both as
    // argument and as result.
    return value;
}
std::string echoText(const std::string& text) { return text; }
// The returned view still points at the caller's characters, which must stay alive until the
// result has been converted.
std::string_view echoView(std::string_view text) { return text; }
// "<number>:<name>" as its two parts; (0, "") without a colon.
std::pair<int64_t, std::string> splitId(const std::string& id) {
    // Only the first colon splits: "12:a:b" gives 12 and "a:b". The text before it must start with
    // a number that fits 64 bits, as std::stoll throws otherwise.
    const size_t colon = id.find(':');
    if (colon == std::string::npos) return {0, ""};
    return {std::stoll(id.substr(0, colon)), id.substr(colon + 1)};
}
// Twice n in 64 bits, so that no int a script passes overflows.
std::tuple<int64_t, bool, TestSprite*> threeResults(int n) {
    // 3 gives 6, true and the shared sprite; 0 gives 0, false and a null sprite.
    return {int64_t(n) * 2, n > 0, n > 0 ? &testSprite() : nullptr};
}

}  // namespace

TestSprite& testSprite() {
    static TestSprite sprite;
    return sprite;
}
TestHero& testHero() {
    static TestHero hero;
    return hero;
}
TestMaterial& testMaterial() {
    static TestMaterial material;
    return material;
}
MemoryPool<TestParticle>& testParticlePool() {
    static MemoryPool<TestParticle> pool("testParticles");
    // Sized on the first call only; the capacity check keeps later calls from creating it again
    // under live particles.
    if (pool.capacity() == 0) pool.create(4);
    return pool;
}

TestParticle* spawnTestParticle(int id) {
    // The particle is constructed in place in the pool's slot, so it must end through
    // killTestParticle, not delete.
    TestParticle* particle = new (testParticlePool().obtain()) TestParticle();
    particle->id = id;
    return particle;
}

void killTestParticle(TestParticle* particle) {
    // The destructor runs before the slot goes back, since a returned slot may be handed out
    // again.
    particle->~TestParticle();
    testParticlePool().remove(particle);
}

TestSeen& testSeen() {
    static TestSeen seen;
    return seen;
}

void registerTestExports() {
    // A second registration would append the same entries again; every fixture's SetUp calls this,
    // and only the first call does the work.
    static bool registered = false;
    if (registered) return;
    registered = true;

    luaExportConstants("TestSprite", {{"kindOne", tkOne}, {"kindTwo", tkTwo}});
    // No methods: scripts can only hold a material and pass it on, for example to setMaterial.
    luaExportClass<TestMaterial>({});
    luaExportFunctions({
        {"test_getSprite", luaFunction<&getSprite>},
        {"test_getHero", luaFunction<&getHero>},
        {"test_getMaterial", luaFunction<&getMaterial>},
        {"test_getNoSprite", luaFunction<&getNoSprite>},
    });
    luaExportClass<TestSprite>({
        {"getValue", luaMethod<&TestSprite::getValue>},
        {"setValue", luaMethod<&TestSprite::setValue>},
        {"scaled", luaMethod<&TestSprite::scaled>},
        {"getName", luaMethod<&TestSprite::getName>},
        {"setName", luaMethod<&TestSprite::setName>},
        {"getPosition", luaMethod<&TestSprite::getPosition>},
        {"setPosition", luaMethod<&TestSprite::setPosition>},
        {"setMaterial", luaMethod<&TestSprite::setMaterial>},
        {"getMaterial", luaMethod<&TestSprite::getMaterial>},
        {"isVisible", luaMethod<&TestSprite::isVisible>},
        {"create", luaStaticMethod<TestSprite, &createSprite>},
    });
    // getValue is a member of TestSprite, so the second template argument names TestHero as the
    // class it is exported for.
    luaExportClass<TestHero>({
        {"getValue", luaMethod<&TestSprite::getValue, TestHero>},
        {"getLevel", luaMethod<&TestHero::getLevel>},
    });
    // A free function taking the object as its first parameter serves as a method here.
    luaExportClass<TestValue>({{"getNumber", luaMethod<&valueGetNumber>}});
    luaExportClass<TestParticle>({{"getId", luaMethod<&TestParticle::getId>}});
    luaExportFunctions({
        {"test_takeSprite", luaFunction<&takeSprite>},
        {"test_takeKind", luaFunction<&takeKind>},
        {"test_add", luaFunction<&addNumbers>},
        {"test_makeValue", luaFunction<&makeValue>},
        {"test_valueNumber", luaFunction<&valueNumber>},
        {"test_takeParticle", luaFunction<&takeParticle>},
    });
    luaExportClass<TestBuilding>({
        {"getLevel", luaMethod<&TestBuilding::getLevel>},
        {"upgrade", luaMethod<&TestBuilding::upgrade>},
    });
    // The inherited methods are listed again for TestBarracks, as for TestHero above.
    luaExportClass<TestBarracks>({
        {"getLevel", luaMethod<&TestBuilding::getLevel, TestBarracks>},
        {"upgrade", luaMethod<&TestBuilding::upgrade, TestBarracks>},
        {"getTroops", luaMethod<&TestBarracks::getTroops>},
    });
    luaExportFunctions({
        {"test_takeBuilding", luaFunction<&takeBuilding>},
        {"test_join", luaFunction<&joinArgs>},
        {"test_echoInt", luaFunction<&echo<int32_t>>},
        {"test_echoUInt", luaFunction<&echo<uint32_t>>},
        {"test_echoShort", luaFunction<&echo<int16_t>>},
        {"test_echoUShort", luaFunction<&echo<uint16_t>>},
        {"test_echoFloat", luaFunction<&echo<float>>},
        {"test_echoDouble", luaFunction<&echo<double>>},
        {"test_echoKind", luaFunction<&echo<TestKind>>},
        {"test_echoLong", luaFunction<&echo<int64_t>>},
        {"test_echoULong", luaFunction<&echo<uint64_t>>},
        {"test_echoText", luaFunction<&echoText>},
        {"test_echoView", luaFunction<&echoView>},
        {"test_splitId", luaFunction<&splitId>},
        {"test_threeResults", luaFunction<&threeResults>},
    });
    luaExportConstants("test", {{"kindNone", tkNone}});
    luaExportConstants(nullptr, {{"TEST_GLOBAL", 42}});
}
