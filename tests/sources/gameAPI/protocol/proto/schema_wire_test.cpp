// Wire behaviour of the generated schema classes on hand-encoded bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sources/gameAPI/protocol/proto/corporation_war.pb.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/proto/event_message.pb.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "sources/gameAPI/protocol/proto/news.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_duel.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"
#include "sources/gameAPI/protocol/proto/recruiting.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/settings.pb.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"
#include "sources/gameAPI/protocol/proto/tournaments.pb.h"
#include "sources/gameAPI/protocol/proto/unlocks.pb.h"
#include "tests/sources/gameAPI/protocol/proto/wire_encoder.h"

namespace {

using namespace wire;
namespace pd = game_logic::profile_data;

// False means either malformed bytes or a required field missing at some depth. The result alone
// does not tell which, so the tests pair it with a partial parse.
template <class Message>
bool parsesComplete(const std::string& data) {
  Message message;
  return message.ParseFromString(data);
}

// Reads what the bytes hold without the required-field check, so a test can look at a message that
// the complete parse refuses.
template <class Message>
Message parsePartial(const std::string& data) {
  Message message;
  // A partial parse still fails on malformed bytes. EXPECT is used because ASSERT cannot return
  // from a function that has a result.
  EXPECT_TRUE(message.ParsePartialFromString(data));
  return message;
}

// Widens numbers and enumeration values to int64_t, so lists of different element types can be
// compared with one kind of vector.
template <class Repeated>
std::vector<int64_t> values(const Repeated& repeated) {
  return std::vector<int64_t>(repeated.begin(), repeated.end());
}

// The second coordinate is negative so that a case can check that the sign survives reading.
std::string position(uint32_t field) { return bytes(field, num(1, 3) + num(2, -4)); }

// Field 8 is sent although its value is 0: a required field must be present on the wire, whatever
// it holds. Leaving it out is what makes the owner without the tutorial flag fail below.
std::string playerInfo() { return bytes(1, "pilot") + num(2, 120) + num(3, 4) + num(4, 55) + num(8, 0); }

// A building with uid 7, type 10 and level 2. The unknown-field test reads these values back, so
// changing them here means changing the expectations there.
std::string build() { return num(1, 7) + position(2) + num(3, 10) + num(4, 0) + num(5, 2); }

// Field 1 is required, so an empty base makes the profile incomplete. Buildings and locked boxes
// are passed through the extra bytes.
std::string starBase(const std::string& extra = "") { return num(1, 40) + extra; }

// A star-base answer with every required field; `extra` adds fields at the end.
std::string profileWith(const std::string& info, const std::string& base, const std::string& extra = "",
                        int64_t mode = 1) {
  // The owner and the base arrive already encoded, which lets a test damage one nested message
  // while the rest of the answer stays complete. The mode is a parameter for the same reason.
  return bytes(1, "player-1") + bytes(3, info) + bytes(4, base) + num(9, mode) + extra;
}

std::string profile(const std::string& extra = "") { return profileWith(playerInfo(), starBase(), extra); }

// The two functions judge the same bytes separately: one gives the verdict of the complete parse,
// the other looks at the content even where that verdict is a refusal.
struct WireCase {
  const char* what;
  std::string data;
  std::function<bool(const std::string&)> parses;  // the complete parse
  bool expectParses;
  std::function<bool(const std::string&)> holds;   // what the partially parsed message reads
};

// Non-fatal checks let the remaining cases run after a failure, and the label tells which row
// failed.
void runCases(const std::vector<WireCase>& cases) {
  for (const WireCase& c : cases) {
    EXPECT_EQ(c.parses(c.data), c.expectParses) << c.what;
    EXPECT_TRUE(c.holds(c.data)) << c.what;
  }
}

// Proto2 enumerations are closed: a number that is not declared is set aside with the unknown
// fields instead of being stored. A required field then counts as missing and the parse fails, an
// optional one reads its default, and a repeated one loses that element.
TEST(SchemaWire, EnumerationValueOutOfRangeReadsAsAbsent) {
  using game_logic::unlocks::Unlock;
  runCases({
      {"unlock type 17 drops the required type", num(1, 17) + num(2, 1), parsesComplete<Unlock>, false,
       [](const std::string& d) {
         Unlock u = parsePartial<Unlock>(d);
         // The state after the refused type is still read, so a bad value costs its own field and
         // not the rest of the message.
         return !u.has_type() && u.state() == game_logic::unlocks::LOCKED;
       }},
      {"unlock type 16 is kept", num(1, 16) + num(2, 3), parsesComplete<Unlock>, true,
       [](const std::string& d) { return parsePartial<Unlock>(d).type() == game_logic::unlocks::HEROES; }},
      {"settings language 14 reads as language 1", num(1, 14), parsesComplete<game_logic::settings::Settings>, true,
       [](const std::string& d) {
         auto s = parsePartial<game_logic::settings::Settings>(d);
         // The getter alone cannot tell a received language 1 from the fallback, so the presence
         // flag is checked as well.
         return !s.has_language() && s.language() == game_logic::settings::lEnglish;
       }},
      {"decoration type 29 drops the required type", num(1, 5) + position(2) + num(3, 29),
       parsesComplete<game_logic::decorations::Decoration>, false,
       [](const std::string& d) { return !parsePartial<game_logic::decorations::Decoration>(d).has_type(); }},
      {"resource type 3 is not a resource", num(1, 3) + num(2, 9), parsesComplete<game_logic::resources::Resource>,
       false, [](const std::string& d) { return !parsePartial<game_logic::resources::Resource>(d).has_type(); }},
      {"resource type 4 is antimatter", num(1, 4), parsesComplete<game_logic::resources::Resource>, true,
       [](const std::string& d) {
         // Value 3 is refused in the case before and 4 is accepted here, so acceptance depends on
         // the declared values and not on an upper limit.
         return parsePartial<game_logic::resources::Resource>(d).type() == game_logic::resources::ANTIMATTER;
       }},
      {"grade 15 reads as grade 10", num(1, 15) + num(2, 3), parsesComplete<game_logic::ratings::PlayerRating>, true,
       [](const std::string& d) {
         auto r = parsePartial<game_logic::ratings::PlayerRating>(d);
         // Grade 15 falls back to the default grade, which is 10, while the medals that follow it
         // keep their value of 3.
         return !r.has_grade() && r.grade() == game_logic::ratings::grPrivateSoldier && r.medals() == 3;
       }},
      {"profile mode 7 drops the required mode", profileWith(playerInfo(), starBase(), "", 7),
       parsesComplete<pd::ProfileData>, false,
       [](const std::string& d) { return !parsePartial<pd::ProfileData>(d).has_mode(); }},
      {"duel status 9 reads as status 1", profile(num(35, 9)), parsesComplete<pd::ProfileData>, true,
       [](const std::string& d) {
         auto p = parsePartial<pd::ProfileData>(d);
         return !p.has_duel_status() && p.duel_status() == game_logic::pvp_duel::DUEL_STATUS_NONE;
       }},
      {"access roles 1, 4, 3 keep 1 and 3", profile(unpacked(15, {1, 4, 3})), parsesComplete<pd::ProfileData>, true,
       [](const std::string& d) {
         // The undeclared 4 leaves no gap or placeholder, so the list shrinks to two elements and
         // 3 moves from index 2 to index 1.
         return values(parsePartial<pd::ProfileData>(d).access_roles()) == std::vector<int64_t>{1, 3};
       }},
      {"packed access roles 1, 4, 3 keep 1 and 3", profile(packed(15, {1, 4, 3})), parsesComplete<pd::ProfileData>,
       true,
       [](const std::string& d) {
         // Elements of a packed block are checked one by one; the undeclared 4 does not discard
         // the block around it.
         return values(parsePartial<pd::ProfileData>(d).access_roles()) == std::vector<int64_t>{1, 3};
       }},
      {"module attribute 11 is dropped from the list", unpacked(2, {1, 11, 7}),
       parsesComplete<game_logic::modules::Module>, true,
       [](const std::string& d) {
         return values(parsePartial<game_logic::modules::Module>(d).attributes()) == std::vector<int64_t>{1, 7};
       }},
      {"war status 5 drops the required status", num(1, 5) + num(7, 0),
       parsesComplete<game_logic::corporation_war::CorporationWarState>, false,
       [](const std::string& d) {
         return !parsePartial<game_logic::corporation_war::CorporationWarState>(d).has_status();
       }},
      {"war status 0 is a status", num(1, 0), parsesComplete<game_logic::corporation_war::CorporationWarState>, true,
       [](const std::string& d) {
         // Zero on the wire is a real value here. The successful complete parse is what shows the
         // required status as present, since an absent one is refused in the previous case.
         return parsePartial<game_logic::corporation_war::CorporationWarState>(d).status() ==
                game_logic::corporation_war::NO_ACTIVE;
       }},
      {"reward event type 14 reads as compensation", profile(bytes(65, num(1, 3) + num(9, 14))),
       parsesComplete<pd::ProfileData>, true,
       [](const std::string& d) {
         // The profile is held in a named variable because the reward below is a reference into
         // it.
         const pd::ProfileData p = parsePartial<pd::ProfileData>(d);
         const auto& reward = p.player_rewards(0);
         return !reward.has_event_type() && reward.event_type() == game_logic::rewards::COMPENSATION;
       }},
      {"localisation 14 drops the required language", bytes(1, "") + num(2, 14),
       parsesComplete<game_logic::special_offers::LocalisedBackground>, false,
       [](const std::string& d) {
         return !parsePartial<game_logic::special_offers::LocalisedBackground>(d).has_localisation();
       }},
  });
}

// The required-field check descends into submessages that are present, so one gap deep inside
// refuses the whole profile. Rows that parse serve as controls: the complete building uses the
// same nesting as the one without a row, which pins the failure on that single field.
TEST(SchemaWire, MissingNestedRequiredFieldFailsTheWholeProfile) {
  // The same bytes as playerInfo() without field 8.
  const std::string infoWithoutTutorialFlag = bytes(1, "pilot") + num(2, 120) + num(3, 4) + num(4, 55);
  // The same bytes as build(), except that the position holds its first coordinate only. Inside a
  // profile this gap sits three messages down: base, building, position.
  const std::string buildWithoutRow = num(1, 7) + bytes(2, num(1, 3)) + num(3, 10) + num(4, 0) + num(5, 2);
  // Field 2, the tier, is left out.
  const std::string boxWithoutTier = num(1, 9);
  struct Case {
    const char* what;
    std::string data;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"complete answer", profile(bytes(8, bytes(1, "units") + bytes(2, "<plist/>") + bytes(3, "md5"))), true},
      {"star base without its last object uid", profileWith(playerInfo(), ""), false},
      {"owner without the tutorial flag", profileWith(infoWithoutTutorialFlag, starBase()), false},
      {"configuration without its md5", profile(bytes(8, bytes(1, "units") + bytes(2, "<plist/>"))), false},
      {"building cell without its row", profileWith(playerInfo(), starBase(bytes(2, buildWithoutRow))), false},
      {"complete building", profileWith(playerInfo(), starBase(bytes(2, build()))), true},
      {"locked box without its tier",
       profileWith(playerInfo(), starBase(bytes(15, num(1, 1) + num(2, 6) + bytes(4, boxWithoutTier)))), false},
      {"building offer without its building", profile(bytes(77, bytes(1, "offer") + num(2, 5) + num(3, 1) + num(4, 5))),
       false},
      {"attack record without the headquarters level", profile(bytes(11, bytes(1, playerInfo()))), false},
      {"reward item without its item type", profile(bytes(65, num(1, 3) + bytes(4, num(1, 1)))), false},
      {"achievement without progress", profile(bytes(25, bytes(1, "builder") + num(2, 1))), false},
      {"mini boost without its end", profile(bytes(49, num(1, 1) + num(2, 0) + num(3, 5))), false},
      {"tutorial theme without its completion flag",
       profile(bytes(21, num(1, 0) + bytes(14, bytes(1, "intro") + num(2, 1) + num(3, 2) + num(4, 1)))), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsesComplete<pd::ProfileData>(c.data), c.parses) << c.what;
    pd::ProfileData partial;
    // Success here shows that the bytes are well formed, so a refusal above comes from a missing
    // required field and not from an encoding mistake in the row.
    EXPECT_TRUE(partial.ParsePartialFromString(c.data)) << c.what;
  }
}

// Protobuf parsers accept both forms for repeated numbers and enumerations, whichever one the
// schema declares. Packed puts the elements into one length-delimited block; unpacked repeats the
// key for each element.
TEST(SchemaWire, PackedAndUnpackedRepeatedFieldsReadTheSame) {
  struct Case {
    const char* what;
    std::function<std::vector<int64_t>(const std::string&)> read;
    std::string unpackedData;
    std::string packedData;
    std::vector<int64_t> expected;
  };
  // Each row gives the same list in two encodings. In the mixed row a block of 1 and 2, a single 3
  // and a block holding 4 are appended in turn, giving 1, 2, 3, 4.
  const std::vector<Case> cases = {
      {"guaranteed tiers of a locked box",
       [](const std::string& d) { return values(parsePartial<game_logic::modules::LockedBox>(d).guarantee_item_tiers()); },
       num(2, 1) + unpacked(5, {1, 3, 2}), num(2, 1) + packed(5, {1, 3, 2}), {1, 3, 2}},
      {"signed numbers of a player record",
       [](const std::string& d) { return values(parsePartial<game_logic::player_info::PlayerInfo>(d).field_22()); },
       playerInfo() + unpacked(22, {-5, 0, 7}), playerInfo() + packed(22, {-5, 0, 7}), {-5, 0, 7}},
      {"last war results",
       [](const std::string& d) {
         return values(parsePartial<game_logic::corporation_war::CorporationWarState>(d).last_war_results());
       },
       num(1, 0) + unpacked(6, {3, 1, 2}), num(1, 0) + packed(6, {3, 1, 2}), {3, 1, 2}},
      {"revenge trophies", [](const std::string& d) { return values(parsePartial<pd::Revenge>(d).available_trophies()); },
       unpacked(3, {10, 20, 30}), packed(3, {10, 20, 30}), {10, 20, 30}},
      {"target groups of a personal bonus",
       [](const std::string& d) {
         // The input is 8, 9, 1, but 9 is not a declared group, so both forms are expected to
         // yield 8, 1.
         return values(parsePartial<game_logic::modules::ModuleTechBonus>(d).tech_bonus_group());
       },
       unpacked(4, {8, 9, 1}), packed(4, {8, 9, 1}), {8, 1}},
      {"a mix of both forms appends in wire order",
       [](const std::string& d) { return values(parsePartial<pd::Revenge>(d).available_trophies()); },
       unpacked(3, {1, 2, 3, 4}), packed(3, {1, 2}) + unpacked(3, {3}) + packed(3, {4}), {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Both forms are held against the expected list and not against each other, so an error common
    // to both would still show.
    EXPECT_EQ(c.read(c.unpackedData), c.expected) << c.what;
    EXPECT_EQ(c.read(c.packedData), c.expected) << c.what;
  }

  // Repeated scalars are written back one key per element.
  EXPECT_EQ(parsePartial<game_logic::modules::LockedBox>(num(2, 1) + packed(5, {1, 3})).SerializeAsString(),
            num(2, 1) + unpacked(5, {1, 3}));
}

// Covers defaults that differ from the type's zero, which peers rely on when a field is not sent.
// Booleans, numbers and enumerations are widened to one integer type to share a table.
TEST(SchemaWire, CustomDefaultsReadBack) {
  // This profile carries just its basic fields, so the values read below come from defaults. It
  // must outlive the two references taken from it.
  const pd::ProfileData profileData = parsePartial<pd::ProfileData>(profile());
  const auto& info = profileData.player_info();
  // The submessage was not sent; its getter then returns a default instance, through which nested
  // defaults can be read. Here has_next() is the getter of a field, not a presence test, which
  // would be false on an unset message.
  const auto& attack = profileData.attack_mode_data();
  struct Case {
    const char* what;
    int64_t value;
    int64_t expected;
  };
  // Some rows use a freshly constructed message and others a parsed one, as the defaults must hold
  // either way. The offer timer appears twice: 1 when absent, and 0 when field 100 explicitly
  // sends 0.
  const std::vector<Case> cases = {
      {"player: crystals for the corporation were received", info.received_crystals_for_corporation_join(), 1},
      {"player: crystals for joining a corporation", info.crystals_for_corporation_join(), 100},
      {"player: field 26", info.field_26(), 1},
      {"profile: field 20", profileData.value_20(), 1},
      {"profile: field 28", profileData.value_28(), 1},
      {"profile: missions needed for multiplayer", profileData.num_missions_need_to_complete_for_multiplayer(), 10},
      {"profile: field 50", profileData.value_50(), 1},
      {"profile: tutorial is complete", profileData.tutorial().tutorial_complete(), 1},
      {"profile: shield reset needed", profileData.shield_reset_needed(), 0},
      {"attack: has next", attack.has_next(), 1},
      {"attack: timer enabled", attack.timer_enabled(), 1},
      {"replay: match type", profileData.replay_mode_data().match_type(), game_logic::pvp_match::MATCH_TYPE_BASE},
      {"event: field 4", game_logic::event_message::EventMessage().field_4(), 1},
      {"match: units can be recreated", game_logic::pvp_match::PVPMatch().can_recreate_units(), 1},
      {"recruiting board: field 6", parsePartial<game_logic::recruiting::RecruitingBoard>(num(1, 5)).flag_6(), 1},
      {"corporation war: can join", parsePartial<game_logic::corporation_war::CorporationWarState>("").can_join_war(), 1},
      {"offer: shows its timer", game_logic::special_offers::SpecialOffer().show_timer(), 1},
      {"offer: shows its timer unless told", parsePartial<game_logic::special_offers::SpecialOffer>(num(100, 0)).show_timer(),
       0},
      {"rating: grade", game_logic::ratings::PlayerRating().grade(), 10},
      {"personal bonus: building type", game_logic::modules::ModuleTechBonus().tech_bonus_building(), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;

  game_logic::tournaments::TournamentStateRequest request;
  EXPECT_EQ(request.language(), "english");
  // A default that was not set explicitly is not written, so the request takes no bytes although
  // its language reads "english".
  EXPECT_TRUE(request.SerializeAsString().empty());
  request.set_language("czech");
  request.Clear();
  // Clearing goes back to the declared default and not to an empty string.
  EXPECT_EQ(request.language(), "english");
}

TEST(SchemaWire, UnknownFieldsAreSkipped) {
  // One field of each wire type, because each is skipped differently: a varint up to its last
  // byte, the fixed ones by 4 and 8 bytes, the string by its length, and the group up to its
  // matching end tag.
  const std::string unknownOfEveryWireType =
      num(90, 5) + fixed32(91, 0xDEADBEEF) + fixed64(92, 1) + bytes(93, "noise") + group(94, num(1, 2) + bytes(2, "x"));
  runCases({
      {"building with field 16 and unknown fields", build() + num(16, 3) + unknownOfEveryWireType,
       parsesComplete<game_logic::builds::Build>, true,
       [](const std::string& d) {
         auto b = parsePartial<game_logic::builds::Build>(d);
         // These are the values written by build(), unchanged by the unknown fields behind them.
         return b.uid() == 7 && b.position().y() == -4 && b.type() == game_logic::builds::STAR_PORT && b.level() == 2;
       }},
      {"hero field 4", num(4, 1) + num(2, 6), parsesComplete<game_logic::heroes::Hero>, true,
       [](const std::string& d) { return parsePartial<game_logic::heroes::Hero>(d).level() == 6; }},
      {"duel history field 1", bytes(1, "old") + num(1, 4), parsesComplete<game_logic::pvp_duel::DuelHistory>, true,
       [](const std::string& d) { return parsePartial<game_logic::pvp_duel::DuelHistory>(d).duels_size() == 0; }},
      {"recruiting board fields 1 to 4", num(1, 1) + bytes(2, "a") + num(3, 3) + fixed32(4, 4) + bytes(7, "filter"),
       parsesComplete<game_logic::recruiting::RecruitingBoard>, true,
       [](const std::string& d) {
         auto b = parsePartial<game_logic::recruiting::RecruitingBoard>(d);
         // The text comes after four skipped fields, so reading it shows that the parser resumed
         // at the right byte. The flag was not sent and reads its default of true.
         return b.text_7() == "filter" && b.flag_6() && b.requests_size() == 0;
       }},
      {"sync action fields 4 and 5", num(1, 7) + num(4, 1) + bytes(5, "x") + num(7, 25),
       parsesComplete<game_logic::special_offers::SyncAction>, true,
       [](const std::string& d) { return parsePartial<game_logic::special_offers::SyncAction>(d).count() == 25; }},
      {"season result field 1", num(1, 99) + num(3, 200) + num(5, 12),
       parsesComplete<game_logic::ratings::RatingsSeasonEventInfo>, true,
       [](const std::string& d) {
         // Field 1 is skipped; the grade of 200 and the month of 12 come from fields 3 and 5.
         auto s = parsePartial<game_logic::ratings::RatingsSeasonEventInfo>(d);
         return s.grade() == game_logic::ratings::grGeneralOfGalaxy && s.month() == 12;
       }},
      {"empty tournament reward request", num(1, 1) + bytes(2, "x"),
       parsesComplete<game_logic::tournaments::TournamentRewardRequest>, true,
       [](const std::string& d) { return parsePartial<game_logic::tournaments::TournamentRewardRequest>(d).IsInitialized(); }},
      {"news answer field 9", bytes(9, "future") + bytes(3, bytes(1, bytes(1, "hello")) + num(2, 60)),
       parsesComplete<game_logic::news::NewsServiceResponse>, true,
       [](const std::string& d) {
         // The unknown field comes first here, and the nested message behind it must still be
         // read.
         return parsePartial<game_logic::news::NewsServiceResponse>(d).message_of_the_day().interval() == 60;
       }},
  });
}

// A key is the field number shifted left by three bits plus the wire type, written as a varint.
// Field 15 gives 120 and fits in one byte; from field 16 on, the key needs two.
TEST(SchemaWire, ProfileFieldsAfterTheFirstHundredUseTwoByteTags) {
  game_logic::ratings::PlayerProfileResponse response;
  response.set_player_league(3);
  response.set_corporation_role("officer");
  response.mutable_corporation_logo()->set_shape(2);
  // Field 100 with wire type 2 gives 802: the low seven bits, 0x22, with the continuation bit make
  // A2, and the remaining 6 follows. Field 101 gives 810, hence AA 06. The lengths are 7 for
  // "officer" and 2 for the logo, whose shape takes one key byte and one value byte.
  EXPECT_EQ(response.SerializeAsString(),
            num(15, 3) + "\xA2\x06" + varint(7) + "officer" + "\xAA\x06" + varint(2) + num(3, 2));
}

}  // namespace
