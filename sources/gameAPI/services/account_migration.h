#pragma once

// Moving an account to another device by a short token: one device asks the server for a token, the other looks
// it up and switches to the account it names after a restart. Answers reach the own base's script listener.
// Account ids never appear whole in the log. Main thread only.
namespace gameAPI::accMigration {

void subscribe();
void unsubscribe();
// False without a star base.
bool obtainKey();
void checkKeyOnServer(const char* token);
// Switches to the account at the next update of the root queue: the chat disconnects, the offline tutorial
// stops and the game restarts with that account.
void perform_migration(const char* accountId);
// The account the restart switches to; false when none is pending. Taking it clears it.
bool takePendingAccountId(char (&out)[64]);
void onEvent(unsigned char event, void* data);

}  // namespace gameAPI::accMigration
