#pragma once

namespace support {

// The script interface a model test runs scripts against: the engine's, then the model's own rows.
void registerModelInterface();

}  // namespace support
