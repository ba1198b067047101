#pragma once

// The script functions of the session's services (profile, big requests, purchases, script requests, tools and
// account services), registered in this order.
namespace services_export {

void registerAll();

}  // namespace services_export
