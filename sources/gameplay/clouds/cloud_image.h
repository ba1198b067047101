#pragma once

#include <string>

// The material name of a cloud picture: the recipe's "name" is a format that content downloads may replace, so
// only a text with exactly one integer conversion (and "%%") is filled in. False for any other format.
bool formatCloudImageName(const char* format, int index, std::string& name);
