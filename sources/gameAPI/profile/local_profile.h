#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

// The local profile: the scripts' persistent state in two property-list trees, the local one in
// "profile.plist" (XML form) and the server copy kept under "profileServer" of the own star base (binary form),
// sent only when its MD5 changed. Filling, writing and sending happen only with a base in own or attack mode.
// Main thread only.
namespace game {

// Reads "profile.plist" (an empty tree without one), applies the language and starts an empty server copy.
void loadProfile();
void releaseProfile();
// Script game_saveProfile: fills both trees now and submits them a second later.
void saveProfile();
// Fills both trees and submits them at once (deactivation, game shutdown).
void saveProfileNow();
// The save countdown; runs the submit when it ends.
void updateProfile(float seconds);
// Writes "profile.plist" and sends the server copy when its MD5 differs from the last one the server took.
void submitProfile();
// Takes the server copy from the own base's answer; a copy whose MD5 is the last one, or differs from the
// announced one, or that does not parse, changes nothing.
void setProfile(const void* bytes, uint32_t size, const char* announcedMD5);
// Hands both trees to the scripts and loads the model's section (the server copy's wins).
void loadProfileToScripts();
// The language named at "settings.language" of the local tree, else the platform's preferred one.
void applyLanguageSetting();

// State of the model kept in the server copy under its own key beside the scripts' keys: written afresh on every
// fill, read from the local tree and then from the server copy when the scripts get theirs. The client installs its
// section at start-up and removes it at its stop.
namespace model_section {

struct Section {
    const char* key = nullptr;
    void (*save)(plist::Elem section) = nullptr;
    void (*load)(plist::Elem section) = nullptr;
};

void install(const Section& section);
void remove();

}  // namespace model_section

}  // namespace game

namespace game::testing {

// The MD5 of the server copy the server holds as far as the game knows; "" when none.
const char* getLastServerProfileMD5();
float getSaveCountdown();
plist::Elem getLocalProfile();
plist::Elem getServerProfile();

}  // namespace game::testing
