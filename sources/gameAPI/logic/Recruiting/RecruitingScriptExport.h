#pragma once

// The script functions "recruiting_*" over the recruiting board.
namespace recruiting_export {

void registerAll();

}  // namespace recruiting_export
