#pragma once

namespace popup_queue_export {

// The global functions popupQueue_add, popupQueue_remove, popupQueue_size, popupQueue_keyAt, popupQueue_infoAt.
void registerAll();

}  // namespace popup_queue_export
