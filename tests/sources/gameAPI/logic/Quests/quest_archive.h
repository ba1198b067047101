#pragma once

// A quest's content archive served for real: a zip of one file on the content server, and the game server's
// update check naming it.

#include <filesystem>
#include <string>

#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/game_server/game_server.h"

namespace quest_archive {

constexpr const char* kCheckPath = "proto_gs_api/static_content/check_updates";

// The archive's name for the quest, as the quest asks for it.
inline std::string nameFor(const std::string& quest) {
    return "quest_" + quest + (TextureLoader::isRetinaEnabled() ? "_2x" : "");
}

// Makes the archive at `scratch`, puts it on the content server and answers the update check with it.
inline void serve(support::ContentServer& contents, support::GameServer& server, const std::filesystem::path& scratch,
                  const std::string& archive) {
    file_test::makeZip(scratch, {{"film.txt", "reel"}});
    const std::string bytes = file_test::slurp(scratch);
    contents.setFile("packs/" + archive + ".zip", bytes);
    server.setAnswer(kCheckPath,
                     support::GameServer::success(
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>info</key><string>ok</string>"
                         "<key>a</key><dict><key>name</key><string>" + archive +
                         "</string><key>type</key><string>full</string><key>url</key><string>" + contents.url(false) +
                         "packs/" + archive + ".zip</string><key>size</key><integer>" + std::to_string(bytes.size()) +
                         "</integer><key>state</key><string>v1</string></dict></dict></plist>"));
}

}  // namespace quest_archive
