#pragma once

namespace action_export {

// The global function createProtocolAction, which hands scripts a protocol_Action value to fill and send.
void registerAll();

}  // namespace action_export
