#pragma once

// The performance manager's script functions (perf_manager_getMemLevel ... perf_manager_clearZipSizeQueue) and
// the "PerfLevel" constants.
namespace perf_manager_export {

void exportFunctions();
void exportConstants();

}  // namespace perf_manager_export
