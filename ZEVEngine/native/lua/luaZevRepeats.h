#pragma once

// A failing call from the program into the scripts that fails again at the same place (same caller, same
// function, and the same position of the error in the script; a message without position counts with its first
// line and its stack, numbers aside), as a page function does every frame, is logged once: its repeats are
// counted and the count is logged at 10, 100, 1000, ... repeats and when the failure is forgotten. A warning with
// traceback that an export logs (a wrong argument, a gone object) is treated alike, by its text and stack.

// True when this failure is not one of the recent ones and is to be logged; else counts a repeat.
bool isNewLuaFailure(const char* caller, const char* function, const char* text);
// The same for a warning with its traceback; argument tells apart the arguments of one call (0 for none).
bool isNewLuaWarning(const char* text, const char* traceback, int argument);
// Logs the repeat counts not yet logged and forgets every failure and warning (the state closes).
void flushRepeatedLuaErrors();
