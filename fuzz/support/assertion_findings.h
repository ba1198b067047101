#pragma once

// Assertions as findings (every fuzz target links it): installed at the run's start; a target whose start-up
// installs an assertion hook of its own (the game root does) installs it again after that.
namespace fuzz_support {

void installAssertionFindings();

}  // namespace fuzz_support
