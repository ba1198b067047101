#pragma once

#include <cstdint>
#include <functional>

// Calls line for each line of text (up to the next line feed, cut at 511 characters, carriage returns and line
// feeds after it skipped) until it answers false; answers false when a call did.
bool forEachLine(const char* text, uint32_t size, const std::function<bool(const char* line)>& line);
// The rest of the line after a pattern's %n position holds only blanks.
bool onlyBlanksFrom(const char* text);
