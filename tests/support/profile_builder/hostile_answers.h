#pragma once

// Hostile star base answers of the test game server: each is the sample own base with one fault a broken or
// hostile server could send, as a complete answer the tests select.

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"

namespace support::hostile_answers {

// Two builds share a UID, one of them in a running upgrade.
gs_protocol::Response duplicateBuildUids();
// A second headquarters: more builds of a type than its limit at the headquarters' level.
gs_protocol::Response buildsBeyondTheirLimit();
// 150,000 walls (a 3 MB answer): more objects than the scene's object queue has room for.
gs_protocol::Response objectsBeyondTheQueue();
// A tower at level 0xFFFFFFFF, far beyond its type's table.
gs_protocol::Response levelBeyondItsTable();
// A wall at (INT32_MIN, INT32_MAX), far off the map.
gs_protocol::Response buildOffTheMap();
// The first pile of garbage moved to the column INT32_MAX, far off the map.
gs_protocol::Response garbageOffTheMap();
// A corporate headquarters with two reinforcement entries of 2,000,000,000 units of one type and level: more
// than a count holds.
gs_protocol::Response reinforcementsBeyondACount();
// Bytes that are no star base.
gs_protocol::Response notAStarBase();

}  // namespace support::hostile_answers
