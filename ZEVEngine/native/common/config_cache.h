#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"

namespace config {

// A value taken from one configuration document, for readers on hot paths: it is built once per version of the
// document and read without a lock. A new version (taken with EVENT_CONFIGS_UPDATED, installed by replaceConfig, or
// the document dropped at shutdown) changes the document's revision before any listener hears of it, and the
// next read builds the value again. Each value is built with the configuration module's lock held and published
// whole; the earlier ones are kept until the cache goes, as a reader on another thread may still hold one (a
// document changes a few times a session).
template <class Value>
class DocumentCache {
public:
    // Builds the value from the document's root (an invalid element when the document has none). It runs under the
    // configuration module's lock, so it reads no other cache.
    using Build = std::function<Value(plist::Elem root)>;

    DocumentCache(ConfigType document, Build build) : mDocument(document), mBuild(std::move(build)) {}
    DocumentCache(const DocumentCache&) = delete;
    DocumentCache& operator=(const DocumentCache&) = delete;

    // The value of the document's current version.
    const Value& get() {
        const Version* current = mCurrent.load(std::memory_order_acquire);
        if (current && current->revision == getRevision(mDocument)) return current->value;
        std::lock_guard<std::mutex> lock(mBuildLock);
        current = mCurrent.load(std::memory_order_relaxed);
        if (current && current->revision == getRevision(mDocument)) return current->value;
        auto version = std::make_unique<Version>();
        version->revision = readCurrent(mDocument, [&](plist::Element* root) { version->value = mBuild(root); });
        mCurrent.store(version.get(), std::memory_order_release);
        mVersions.push_back(std::move(version));
        return mVersions.back()->value;
    }

private:
    struct Version {
        uint32_t revision = 0;
        Value value{};
    };

    const ConfigType mDocument;
    const Build mBuild;
    std::atomic<const Version*> mCurrent{nullptr};
    std::mutex mBuildLock;
    std::vector<std::unique_ptr<Version>> mVersions;
};

}  // namespace config
