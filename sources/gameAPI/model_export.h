#pragma once

// The model's own rows of the script interface, in runs: the game's interface registers each run at its place in
// its one fixed order, between rows of the floors above, and the model's tests register the same runs alone.
namespace model_export {

// Premium advisor, army lookups, resources shop, corporation and tutorial helpers.
void registerAdvisorsAndShops();
// Match logs, revenge, rewards, events, achievements, quests and league.
void registerMatchLogsAndRewards();
// Special offers, player info and ranks, duels, war games, corporate wars, modules, missions, daily rewards,
// unlocks, mini boosts, actions, video packs, the layout editor, ratings and recruiting.
void registerOffersToRecruiting();
// Rows outside the interface proper: surfaces, services, the advisor offer, video ads and the reward constants.
void registerExtras();

}  // namespace model_export
