// The engine's script interface against its reference list (tests/data/lua/engine_exports.txt): every row of an
// area that has landed is registered, in order; a row may be missing only while its area is still open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/lua/exports/engine_script_rig.h"

namespace {

// One line of the reference list. A method's name is written with its class in front, as in
// "Elem.getString", until rowsOf cuts the class off.
struct Row {
    std::string kind;  // func, class, method, enum
    std::string name;
    std::string area;
};

// The landed areas are those whose rows may no longer be missing; the rows keep the order of the
// list, which the registration has to follow.
struct Reference {
    std::set<std::string> landed;
    std::vector<Row> rows;
};

// Fields are separated by blanks. Empty lines and lines starting with # are skipped.
Reference readReference() {
    Reference ref;
    std::ifstream in(std::string(ZEV_TEST_SOURCE_DIR) + "/tests/data/lua/engine_exports.txt");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        fields >> row.kind;
        // A "landed" line is no row: each word after it names an area, and several such lines add
        // up.
        if (row.kind == "landed") {
            for (std::string area; fields >> area;) ref.landed.insert(area);
            continue;
        }
        fields >> row.name >> row.area;
        ref.rows.push_back(row);
    }
    return ref;
}

// The rows of one kind, or the methods of one class, in order.
std::vector<Row> rowsOf(const Reference& ref, const std::string& kind, const std::string& cls = "") {
    std::vector<Row> rows;
    for (const Row& row : ref.rows) {
        if (row.kind != kind) continue;
        if (kind == "method") {
            // The dot is part of the compared prefix, so a class whose name merely begins with
            // another's does not give that one its methods. The class and the dot are then cut
            // off, to match the bare names that methodsOf returns.
            if (row.name.rfind(cls + ".", 0) != 0) continue;
            rows.push_back({row.kind, row.name.substr(cls.size() + 1), row.area});
        } else {
            rows.push_back(row);
        }
    }
    return rows;
}

// With the table, a constant is named as in "plist.tDict", and an entry without a table counts as
// belonging to "_G".
std::vector<std::string> namesOf(const LuaRegList& list, bool withTable) {
    std::vector<std::string> names;
    for (int i = 0; i < list.size(); ++i)
        names.push_back(withTable ? std::string(list[i].table ? list[i].table : "_G") + "." + list[i].name
                                  : list[i].name);
    return names;
}

// The payload is read as a LuaClassExport, so only the class list may be passed. The method table
// ends at an entry with a null name; a class that is not registered gives an empty list.
std::vector<std::string> methodsOf(const LuaRegList& classes, const std::string& cls) {
    std::vector<std::string> names;
    for (int i = 0; i < classes.size(); ++i) {
        if (cls != classes[i].name) continue;
        const LuaMethodTable* methods = &static_cast<const LuaClassExport*>(classes[i].payload)->methods;
        for (const luaL_Reg* reg = methods->getRegs(); reg->name; ++reg) names.push_back(reg->name);
    }
    return names;
}

// Matches the registered names against the reference rows: the same order, nothing unknown, and every missing
// row of an open area (collected by area in pending).
void expectMatches(const std::string& what, const std::vector<std::string>& actual, const std::vector<Row>& rows,
                   const std::set<std::string>& landed, std::map<std::string, std::vector<std::string>>& pending) {
    SCOPED_TRACE(what);
    // One position moves through the registered names while the rows are walked once. With rows a,
    // b, c and names a, c, row b goes to pending and c still matches. With names b, a against rows
    // a, b, row a counts as missing, b matches, and the leftover a is reported at the end.
    size_t next = 0;
    for (const Row& row : rows) {
        if (next < actual.size() && actual[next] == row.name) {
            ++next;
            continue;
        }
        EXPECT_FALSE(landed.count(row.area)) << row.name << " of the landed area " << row.area << " is missing"
                                             << (next < actual.size() ? " or out of order before " + actual[next] : "");
        pending[row.area].push_back(what + " " + row.name);
    }
    for (; next < actual.size(); ++next) ADD_FAILURE() << actual[next] << " is not in the reference list (or out of order)";
}

using EngineRegistrationTest = EngineScriptRig;

// Checks the list itself, so that rows lost or doubled in it cannot weaken the comparison below.
TEST_F(EngineRegistrationTest, ReferenceListHoldsTheWholeInterface) {
    const Reference ref = readReference();
    std::map<std::string, int> counts;
    std::set<std::string> seen;
    for (const Row& row : ref.rows) {
        ++counts[row.kind];
        // The kind is part of the key, so a function and a class may share a name.
        EXPECT_TRUE(seen.insert(row.kind + " " + row.name).second) << "twice: " << row.name;
    }
    EXPECT_EQ(counts["class"], 25);
    EXPECT_EQ(counts["method"], 364);
    EXPECT_EQ(counts["func"], 97);
    EXPECT_EQ(counts["enum"], 58);
    for (const Row& row : rowsOf(ref, "class")) EXPECT_EQ(rowsOf(ref, "method", row.name).back().name, "__gc");
}

TEST_F(EngineRegistrationTest, RegisteredNamesFollowTheReferenceList) {
    const Reference ref = readReference();
    std::map<std::string, std::vector<std::string>> pending;
    expectMatches("func", namesOf(luaZev::getFuncsList(), false), rowsOf(ref, "func"), ref.landed, pending);
    expectMatches("enum", namesOf(luaZev::getEnumsList(), true), rowsOf(ref, "enum"), ref.landed, pending);
    expectMatches("class", namesOf(luaZev::getClassesList(), false), rowsOf(ref, "class"), ref.landed, pending);
    for (const Row& cls : rowsOf(ref, "class"))
        expectMatches("method of " + cls.name, methodsOf(luaZev::getClassesList(), cls.name),
                      rowsOf(ref, "method", cls.name), ref.landed, pending);
    for (const auto& [area, rows] : pending) std::printf("pending for area %s: %zu rows\n", area.c_str(), rows.size());
    // The totals can hold only once no row is pending; until then the registered lists may be
    // shorter.
    if (pending.empty()) {
        EXPECT_EQ(luaZev::getClassesList().size(), 25);
        EXPECT_EQ(luaZev::getFuncsList().size(), 97);
        EXPECT_EQ(luaZev::getEnumsList().size(), 58);
    }
}

// Evaluates expressions in the running script state, so it covers values and metatables, which the
// name comparison does not.
TEST_F(EngineRegistrationTest, ConstantsReachTheirTablesAndClassesTheirInstances) {
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"plist.tDict", "6"},
        {"plist.tNum", "7"},
        {"file.numStorageTypes", "7"},
        {"file.stNone", "4"},
        {"resource_loader.numResourceTypes", "6"},
        {"resource_loader.rsNumStates", "2"},
        {"Elem == getmetatable(plist_createNewDict())", "true"},
        {"plist_createNewDict().tDict", "nil"},  // plist is a plain table, not the class Elem
        {"getmetatable(zev_time_getTimeDate()) == TimeDate", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    bool hasSix = false;
    lua_State* L = luaZev::getLuaState();
    lua_getglobal(L, "file");
    // lua_next needs the previous key on the stack, so the loop pops just the value. At the end
    // lua_next removes the key itself, and the last pop drops the table.
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) hasSix = hasSix || lua_tonumber(L, -1) == 6;
    lua_pop(L, 1);
    EXPECT_FALSE(hasSix) << "the file table has no constant 6";
}

}  // namespace
