#pragma once

// The shape of an ordered start-up and of the shutdown that undoes it.
namespace app {

struct StartStep {
    const char* name;
    void (*run)();
};

// A stop step undoes the named start step, so a partial start-up stops exactly what it started.
struct StopStep {
    const char* name;
    void (*run)();
    const char* undoes;
};

}  // namespace app
