// The game's whole script interface against its reference lists (tests/data/lua/game_exports): order.txt walks
// every function run, class and constant run in registration order with its owning area; each has its own list
// of names. Rows of landed areas must match; rows of open areas may be missing (listed as pending by area).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/root/client_export.h"

namespace {

const std::string kDataDir = std::string(ZEV_TEST_SOURCE_DIR) + "/tests/data/lua/";

struct Row {
    std::string kind;  // funcs, class, enums
    std::string name;
    int count = 0;
    std::string area;
    bool apart = false;
};

struct Reference {
    std::set<std::string> landed;
    std::vector<Row> rows;
};

Reference readOrder() {
    Reference ref;
    std::ifstream in(kDataDir + "game_exports/order.txt");
    EXPECT_TRUE(in.good());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        fields >> row.kind;
        if (row.kind == "landed") {
            for (std::string area; fields >> area;) ref.landed.insert(area);
            continue;
        }
        std::string mark;
        fields >> row.name >> row.count >> row.area >> mark;
        row.apart = mark == "apart";
        ref.rows.push_back(row);
    }
    return ref;
}

std::string fileOf(const Row& row) {
    return kDataDir + "game_exports/" + row.name + (row.kind == "enums" ? ".constants.txt" : ".txt");
}

// The names of a row's list; false when it has none yet.
bool readNames(const Row& row, std::vector<std::string>& names) {
    std::ifstream in(fileOf(row));
    if (!in.good()) return false;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return true;
}

// Names the engine registers (they come first in every registry).
std::set<std::string> engineNames() {
    std::set<std::string> names;
    std::ifstream in(kDataDir + "engine_exports.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind >> name;
        if (kind == "func" || kind == "class" || kind == "enum") names.insert(kind + " " + name);
    }
    return names;
}

struct Entry {
    std::string name;  // function or class name; "table.name" of a constant
    std::string table;
    std::vector<std::string> methods;
};

// The game's part of a registry: everything after the engine's leading entries.
std::vector<Entry> gamePart(const LuaRegList& list, const std::string& kind, const std::set<std::string>& engine) {
    std::vector<Entry> entries;
    for (int i = 0; i < list.size(); ++i) {
        Entry entry;
        entry.table = list[i].table ? list[i].table : "_G";
        entry.name = kind == "enum" ? entry.table + "." + list[i].name : list[i].name;
        if (kind == "class")
            for (const luaL_Reg* reg = static_cast<const LuaClassExport*>(list[i].payload)->methods.getRegs();
                 reg->name; ++reg)
                entry.methods.push_back(reg->name);
        if (entries.empty() && engine.count(kind + " " + entry.name)) continue;
        entries.push_back(entry);
    }
    return entries;
}

struct Totals {
    int funcs = 0, classes = 0, methods = 0, enums = 0;
};

// Walks the rows of one registry against its game part; matched rows add to totals (or apartTotals).
class Walk {
public:
    Walk(const Reference& ref, std::map<std::string, std::vector<std::string>>& pending) : mRef(ref), mPending(pending) {}

    void run(const std::string& kind, const std::vector<Entry>& actual) {
        size_t next = 0;
        for (const Row& row : mRef.rows) {
            if (row.kind != kind) continue;
            SCOPED_TRACE(row.kind + " " + row.name);
            std::vector<std::string> names;
            const bool listed = readNames(row, names);
            const bool landed = mRef.landed.count(row.area) > 0;
            EXPECT_TRUE(listed || !landed) << "no list for a row of the landed area " << row.area;
            if (kind == "class" && next < actual.size() && actual[next].name == row.name) {
                // A class of an open area may still lack methods that come with its area.
                const bool same = listed && actual[next].methods == names;
                EXPECT_TRUE(same || !landed) << "methods differ from " << fileOf(row);
                ++next;
                if (!same) {
                    mPending[row.area].push_back(row.kind + " " + row.name + " (methods)");
                    continue;
                }
                add(row);
                continue;
            }
            const size_t matched = kind == "class" ? 0 : matchRun(row, names, actual, next);
            if (matched == 0) {
                EXPECT_FALSE(landed) << "missing or out of order before "
                                     << (next < actual.size() ? actual[next].name : "the end");
                mPending[row.area].push_back(row.kind + " " + row.name);
                continue;
            }
            next += matched;
            add(row);
        }
        for (; next < actual.size(); ++next) ADD_FAILURE() << actual[next].name << " is not in order.txt (or out of order)";
    }

    Totals totals;
    Totals apartTotals;

private:
    void add(const Row& row) {
        Totals& sum = row.apart ? apartTotals : totals;
        if (row.kind == "funcs") sum.funcs += row.count;
        if (row.kind == "enums") sum.enums += row.count;
        if (row.kind == "class") {
            ++sum.classes;
            sum.methods += row.count;
        }
    }

    // A run: `count` entries in a row that continue the table's list (constants) or are the run's list.
    size_t matchRun(const Row& row, const std::vector<std::string>& names, const std::vector<Entry>& actual,
                    size_t next) {
        size_t& offset = mOffsets[row.kind + " " + row.name];
        if (names.size() < offset + row.count || next + row.count > actual.size()) return 0;
        for (int i = 0; i < row.count; ++i) {
            const std::string expected =
                row.kind == "enums" ? row.name + "." + names[offset + i] : names[offset + i];
            if (actual[next + i].name != expected) {
                if (i > 0) ADD_FAILURE() << "run broken at " << actual[next + i].name << ", expected " << expected;
                return 0;
            }
        }
        offset += row.count;
        return row.count;
    }

    const Reference& mRef;
    std::map<std::string, std::vector<std::string>>& mPending;
    std::map<std::string, size_t> mOffsets;
};

TEST(RegistrationOrderTest, ReferenceListsHoldTheWholeInterface) {
    const Reference ref = readOrder();
    Totals totals;
    std::set<std::string> classes;
    for (const Row& row : ref.rows) {
        if (row.apart) continue;
        if (row.kind == "funcs") totals.funcs += row.count;
        if (row.kind == "enums") totals.enums += row.count;
        if (row.kind == "class") {
            ++totals.classes;
            totals.methods += row.count;
            EXPECT_TRUE(classes.insert(row.name).second) << "class twice: " << row.name;
        }
    }
    EXPECT_EQ(totals.funcs, 175);
    EXPECT_EQ(totals.classes, 118);
    EXPECT_EQ(totals.methods, 2868);
    EXPECT_EQ(totals.enums, 425);

    std::map<std::string, int> constantsPerTable;
    for (const Row& row : ref.rows)
        if (row.kind == "enums") constantsPerTable[row.name] += row.count;
    for (const Row& row : ref.rows) {
        std::vector<std::string> names;
        if (!readNames(row, names)) continue;
        SCOPED_TRACE(fileOf(row));
        const size_t expected = row.kind == "enums" ? constantsPerTable[row.name] : row.count;
        EXPECT_EQ(names.size(), expected);
        if (row.kind == "class") {
            EXPECT_EQ(names.back(), "__gc");
        }
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name twice";
    }
}

// The registries against the reference lists.
void checkRegisteredInterface() {
    const Reference ref = readOrder();
    const std::set<std::string> engine = engineNames();
    std::map<std::string, std::vector<std::string>> pending;
    Walk walk(ref, pending);
    walk.run("funcs", gamePart(luaZev::getFuncsList(), "func", engine));
    walk.run("class", gamePart(luaZev::getClassesList(), "class", engine));
    walk.run("enums", gamePart(luaZev::getEnumsList(), "enum", engine));
    for (const auto& [area, rows] : pending) {
        std::string list;
        for (const std::string& row : rows) list += " " + row;
        std::printf("pending for area %s (%zu):%s\n", area.c_str(), rows.size(), list.c_str());
    }
    if (pending.empty()) {
        EXPECT_EQ(walk.totals.funcs, 175);
        EXPECT_EQ(walk.totals.classes, 118);
        EXPECT_EQ(walk.totals.methods, 2868);
        EXPECT_EQ(walk.totals.enums, 425);
    }
}

TEST(RegistrationOrderTest, RegisteredInterfaceFollowsTheReferenceLists) {
    client_export::registerAll();
    checkRegisteredInterface();
    const int funcs = luaZev::getFuncsList().size();
    client_export::registerAll();
    EXPECT_EQ(luaZev::getFuncsList().size(), funcs) << "registered once";
}

// The scene's rows registered alone first, as the scene's own tests do, then the client's: the rows of the floors
// above join at their places. Run in a fresh process (the program started again), whose registries are empty.
TEST(RegistrationOrderTest, TheUpperRowsJoinAnEarlierRegistrationAtTheirPlaces) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            game_export::registerAll();
            client_export::registerAll();
            checkRegisteredInterface();
            std::fflush(stdout);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
