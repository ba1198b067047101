#pragma once

#include <cstddef>

// One constant of the game's script tables.
namespace game_constants {

struct Constant {
    const char* table;
    const char* name;
    double value;
};

// Every constant in registration order.
extern const Constant kConstants[];
extern const size_t kNumConstants;

// Whether a table carries a script class's name (its class table receives the constants).
bool isClassTable(const char* table);

}  // namespace game_constants
