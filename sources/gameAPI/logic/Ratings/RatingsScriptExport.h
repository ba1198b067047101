#pragma once

// The script functions "ratings_*" over the rating service.
namespace ratings_export {

void registerAll();

}  // namespace ratings_export
