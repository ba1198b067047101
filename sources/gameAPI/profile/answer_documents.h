#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI::profile {

// The configuration documents a star base answer carries, read but not yet in place: the answer's check reads
// them over the installed ones, and only an accepted answer installs (and caches) them. "purchases" never comes
// from an answer; a document that does not load is reported and left out.
class AnswerDocuments {
public:
    explicit AnswerDocuments(const game_logic::profile_data::ProfileData& answer);
    ~AnswerDocuments();
    AnswerDocuments(const AnswerDocuments&) = delete;
    AnswerDocuments& operator=(const AnswerDocuments&) = delete;

    // The answer's version of the document, else the installed one.
    plist::Element* get(ConfigType index) const;
    // Puts every document in place; the documents then belong to the configuration module.
    void install();

private:
    struct Document {
        int32_t index;
        plist::Element* root;
        std::string md5;
    };
    std::vector<Document> mDocuments;
};

}  // namespace gameAPI::profile
