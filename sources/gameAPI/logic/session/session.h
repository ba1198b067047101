#pragma once

// The session with the game server over the model: the session holds the star bases the model builds, and the
// managers that live with the session start and stop with it. The client's root starts it for each first screen
// and stops it when the session is released.
namespace gameAPI::session {

// Installs the model's star-base builder, starts the session, then the purchases, the account migration, the
// coupons, recruiting and ratings.
void start();
// Stops them in reverse order and removes the builder; nothing while the session is not started.
void stop();

}  // namespace gameAPI::session
