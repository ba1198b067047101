#pragma once

// The scripts' view of the account's sign-in services: the awaiting base, changing to it or refusing it, the
// social network's sign-in and the Game Center achievements screen.
namespace game_account_export {

void exportFunctions();

}  // namespace game_account_export
