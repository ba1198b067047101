#pragma once

#include <glm/vec2.hpp>

// The engine's 2D vector: a pair of 32-bit floats.
using Vec2 = glm::vec2;
