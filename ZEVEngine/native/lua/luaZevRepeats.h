#pragma once

// A failing call from the program into the scripts that fails the same way again (same caller, same function,
// same message; the traceback aside), as a page function does every frame, is logged once: its repeats are
// counted and the count is logged at 10, 100, 1000, ... repeats and when the failure is forgotten.

// True when this failure is not one of the recent ones and is to be logged; else counts a repeat.
bool isNewLuaFailure(const char* caller, const char* function, const char* text);
// Logs the repeat counts not yet logged and forgets every failure (the state closes).
void flushRepeatedLuaErrors();
