/*
 * Parses the documents of an answer into element trees, serves lookups from them and finally hands
 * them to the configuration. Until install, this object owns the trees and its destructor releases
 * them. Afterwards the list is empty, so get falls through to the installed documents.
 */
#include "sources/gameAPI/profile/answer_documents.h"

#include <cstdio>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/game_tools.h"

namespace gameAPI::profile {

AnswerDocuments::AnswerDocuments(const game_logic::profile_data::ProfileData& answer) {
    for (const auto& document : answer.configs()) {
        const int32_t index = config::getIndexByName(document.name().c_str());
        if (index < 0 || index == ctPurchases) continue;
        char description[160];
        std::snprintf(description, sizeof(description), "dataSize='%d', cfgName='%s'",
                      static_cast<int32_t>(document.data().size()), document.name().c_str());
        plist::Element* root =
            game_tools::loadPlistChecked(document.data().data(), static_cast<uint32_t>(document.data().size()),
                                         nullptr, description, __FILE__, __LINE__);
        if (!root) {
            ZEV_LOG_ERROR("plist_load: %s\n", description);
            continue;
        }
        // Keeps at most 32 characters, the length of an MD5 written in hex.
        mDocuments.push_back({index, root, document.md5().substr(0, 32)});
    }
}

AnswerDocuments::~AnswerDocuments() {
    for (const Document& document : mDocuments) plist::releaseElement(document.root);
}

plist::Element* AnswerDocuments::get(ConfigType index) const {
    // A later document of the same name replaces an earlier one, as installing them in order does.
    for (auto document = mDocuments.rbegin(); document != mDocuments.rend(); ++document)
        if (document->index == index) return document->root;
    return config::get(index);
}

void AnswerDocuments::install() {
    for (const Document& document : mDocuments) {
        // A refused tree has no new owner, so it is released here.
        if (!config::replaceConfig(document.index, document.root, document.md5.c_str())) {
            ZEV_ASSERT(!"Something went wrong...");
            plist::releaseElement(document.root);
        }
    }
    // Each tree has been handed over or released by now; clearing keeps the destructor from
    // releasing it again.
    mDocuments.clear();
}

}  // namespace gameAPI::profile
