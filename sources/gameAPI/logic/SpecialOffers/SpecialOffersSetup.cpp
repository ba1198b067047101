/*
 * Turns server records into the offer held by a SpecialOffers object, which serves one kind.
 * load() picks that kind's record out of the profile, and setupKind() routes a message by its type
 * to the matching setup method. Each setup first runs setupCommon(), which checks the record,
 * retires the old offer and creates mOffer, and only then fills in the kind's own fields. Pictures
 * go through requestPicture(), which builds a material at once if the image is already loaded. A
 * setup that answers true may still leave the offer inactive, for example when a picture URL is
 * missing.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"

namespace gameAPI {

namespace {

namespace proto = game_logic::special_offers;

// These limits are applied with substr(), so longer text is cut and not refused: a key of 70 bytes
// keeps its first 63. Keys are cut before they are stored and before they are compared, so both
// sides of a comparison are cut alike.
constexpr size_t kMaxKey = 63;
constexpr size_t kMaxPictureUrl = 255;
constexpr size_t kMaxUrl = 511;
constexpr size_t kMaxMonetizerName = 127;
constexpr size_t kMaxPurchases = 16;
constexpr size_t kMaxFortuneItems = 32;
constexpr size_t kMaxWinners = 8;
// Action numbers as they come in the message. A stored sector type is one lower, so these must be
// compared with the message's number and not with FortuneItem::type.
constexpr int32_t kProtoModuleAdd = 4;
constexpr int32_t kProtoSetResources = 9;
constexpr int32_t kProtoJackpot = 15;

// The fields every kind's message carries.
struct Common {
    std::string key;
    int32_t offerType = 0;
    // Used as the end time only when the player has already seen the offer; otherwise
    // setupCommon() works the end out from the duration.
    uint32_t expire = 0;
    bool playerSee = false;
    bool needShowVideo = false;
    bool needRepeatSee = false;
    uint32_t duration = 0;
    bool showTimer = true;
    bool repeatable = false;
    int32_t backgroundType = SpecialOffers::DBT_DEFAULT;
    // Points into the message that was read, so it is valid only while that message lives. Null
    // when the message has no icon.
    const proto::ResourceUrl* icon = nullptr;
};

// The message types share accessor names but no base class that declares them, hence a template.
// The video flag, the repeatable flag and the background type are left at their defaults, because
// not every message has them; readCommon() adds them where they exist.
template <class M>
Common commonOf(const M& m) {
    Common c;
    c.key = m.offer_key().substr(0, kMaxKey);
    c.offerType = m.offer_type();
    c.expire = m.expire_timestamp();
    c.playerSee = m.player_see();
    c.needRepeatSee = m.need_player_repeat_see();
    c.duration = m.duration();
    c.showTimer = m.show_timer();
    c.icon = m.has_icon() ? &m.icon() : nullptr;
    return c;
}

// Finds the concrete message type by trying the casts in turn. An unknown type answers false and
// leaves c untouched.
bool readCommon(const google::protobuf::MessageLite& message, Common& c) {
    if (const auto* m = dynamic_cast<const proto::SpecialOffer*>(&message)) {
        c = commonOf(*m);
        c.needShowVideo = m->need_show_video();
    } else if (const auto* m = dynamic_cast<const proto::SpecialOfferDiscount*>(&message)) {
        c = commonOf(*m);
        c.needShowVideo = m->need_show_video();
        c.repeatable = m->keep_after_purchase();
        // The message counts background types from 1 and the class from 0, so 3 in the message is
        // stored as 2. An absent field gives the default and is not decremented.
        c.backgroundType = m->has_background_type() ? m->background_type() - 1 : SpecialOffers::DBT_DEFAULT;
    } else if (const auto* m = dynamic_cast<const proto::SpectiaOfferFortune*>(&message)) {
        c = commonOf(*m);
        c.needShowVideo = m->need_show_video();
        c.repeatable = m->keep_after_purchase();
    } else if (const auto* m = dynamic_cast<const proto::SpecialOfferMonetizer*>(&message)) {
        c = commonOf(*m);
    } else if (const auto* m = dynamic_cast<const proto::SpecialOfferBuildings*>(&message)) {
        c = commonOf(*m);
    } else {
        return false;
    }
    return true;
}

// A picture's URL: hd or sd by the display, webp before png.
std::string pictureUrl(const proto::ResourceUrl& resource) {
    // The display alone picks the list. If the chosen list has no usable entry the result is
    // empty; the other list is not tried.
    const auto& list = TextureLoader::isRetinaEnabled() ? resource.hd() : resource.sd();
    static constexpr const char* kFormats[][2] = {{"webp", "WEBP"}, {"png", "PNG"}};
    // Formats are the outer loop, so the order of the entries does not matter between formats: for
    // a list of png, then webp, the first pass skips the png and returns the webp. Within one
    // format the first entry wins.
    for (const auto& formats : kFormats)
        for (const auto& entry : list)
            if (entry.format() == formats[0] || entry.format() == formats[1]) return entry.url().substr(0, kMaxPictureUrl);
    return "";
}

// A video's URL: the first hd entry on a device above the lowest level, else the first sd one.
std::string videoUrl(const proto::ResourceUrl& resource) {
    const auto& list = client_services::highDefinitionMedia() ? resource.hd() : resource.sd();
    return list.empty() ? std::string() : list.Get(0).url().substr(0, kMaxUrl);
}

// The URL of the entry for the current language, else of the English one.
template <class Entries, class Pick>
std::string localisedUrl(const Entries& entries, Pick pick) {
    const int language = localization::getLanguage();
    std::string chosen;
    for (const auto& entry : entries) {
        // Entries count languages from 1 and the game from 0; numbers above 14 are all folded into
        // 13. So 1 becomes 0, and 20 becomes 13.
        const int entryLanguage = std::min(static_cast<int>(entry.localisation()) - 1, 13);
        if (entryLanguage == language)
            chosen = pick(entry.resource_url());
        else if (entry.localisation() == 1 && chosen.empty())
            chosen = pick(entry.resource_url());
    }
    // An English entry is taken only while nothing is chosen, and a match for the current language
    // overwrites it, so the order of the two does not matter. With neither present the result is
    // empty, which callers treat as a missing URL.
    return chosen;
}

// Expands a URL from a record into a full one through the protocol's rules. A failure gives an
// empty string, not the unexpanded URL.
std::string serverUrl(const std::string& url) {
    GSURL full;
    return GSProtocol::constructURL(full, url.c_str(), false) ? std::string(full.c_str()) : std::string();
}

}  // namespace

// Gives the caller an empty message of the type that belongs to mType. The pairs must agree with
// load() and with the casts in setupKind(), or a filled message would be routed to another kind's
// setup.
std::unique_ptr<google::protobuf::MessageLite> SpecialOffers::newMessage() const {
    switch (mType) {
        case SOT_CRYSTALS_DISCOUNT: return std::make_unique<proto::SpecialOfferDiscount>();
        case SOT_WHELL_OF_FORTUNE: return std::make_unique<proto::SpectiaOfferFortune>();
        case SOT_MONETIZER: return std::make_unique<proto::SpecialOfferMonetizer>();
        case SOT_BUILDINGS: return std::make_unique<proto::SpecialOfferBuildings>();
        default: return std::make_unique<proto::SpecialOffer>();
    }
}

// Answers true only if a new offer was set up. A record missing from the profile reads as
// protobuf's default instance and never as null, so turning it away is left to the checks in
// setupCommon().
bool SpecialOffers::load(const game_logic::profile_data::ProfileData* info) {
    if (!info || !mStarBase) {
        __zev_assert(__FILE__, __LINE__, "info && mStarBase");
        ZEV_LOG_ERROR("load(): ProfileData* or StarBase* is NULL.\n");
        return false;
    }
    switch (mType) {
        case SOT_CRYSTALS_DISCOUNT: return setupKind(info->special_offer_discount());
        case SOT_WHELL_OF_FORTUNE: return setupKind(info->special_offer_fortune());
        case SOT_MONETIZER: return setupKind(info->special_offer_monetizer());
        case SOT_BUILDINGS: return setupKind(info->special_offer_buildings());
        default: return setupKind(info->special_offer());
    }
}

// Dispatches on the message's own type and not on mType. Whether the two agree is checked later,
// by setupCommon() through the offer type and by each setup method.
bool SpecialOffers::setupKind(const google::protobuf::MessageLite& message) {
    if (const auto* m = dynamic_cast<const proto::SpecialOfferDiscount*>(&message)) return setupOfferDiscount(*m);
    if (const auto* m = dynamic_cast<const proto::SpecialOffer*>(&message)) return setupOffer(*m);
    if (const auto* m = dynamic_cast<const proto::SpectiaOfferFortune*>(&message)) return setupOfferFortune(*m);
    if (const auto* m = dynamic_cast<const proto::SpecialOfferMonetizer*>(&message)) return setupOfferMonetizer(*m);
    if (const auto* m = dynamic_cast<const proto::SpecialOfferBuildings*>(&message))
        return setupOfferBuildingFinishNow(*m);
    return false;
}

// Fills an empty slot with a material for a loaded image; a filled slot would lose its reference.
// The texture may be larger than the picture, so the UVs are cut to the used part: a 384x128
// picture in a 512x256 texture gets 0.75 and 0.5. On failure the slot stays null and the answer is
// false.
bool SpecialOffers::makeMaterial(Material** slot, const char* imageName) {
    ZEV_ASSERT(*slot == nullptr);
    const char* path = image_loader::getImagePath(imageName);
    if (!path || !*path) return false;
    // The material is named by the file's path and holds one reference per slot.
    if (Material* existing = Material::get(path)) {
        existing->addRef();
        *slot = existing;
        return true;
    }
    // Reached only when no material has this path as its name yet, so one file is loaded once
    // however many slots show it.
    TextureLoader* loader = TextureLoader::loadFile(path, "", file::stDocuments);
    if (!loader) {
        ZEV_LOG_ERROR("createMaterial(): texLdr is NULL.\n");
        return false;
    }
    Texture* texture = nullptr;
    if (loader->getError() != tleOK) {
        ZEV_LOG_ERROR("createMaterial(): error in texLdr - %s.\n", TextureLoader::getErrorName(loader->getError()));
    } else if (!(texture = Texture::createFromLoader(loader, path))) {
        ZEV_LOG_ERROR("createMaterial(): tex is NULL.\n");
    } else if (texture->getError() != teOK) {
        ZEV_LOG_ERROR("createMaterial(): error in tex - %s.\n", Texture::getErrorName(texture->getError()));
    } else if ((*slot = Material::create(texture, path))) {
        // The picture may fill only part of a larger texture.
        (*slot)->setUV(0.0f, 0.0f, float(loader->getWidth()) / float(texture->getWidth()),
                       float(loader->getHeight()) / float(texture->getHeight()));
    }
    // The loader and the texture are let go on every path, success included. From here the slot's
    // reference to the material is the only one this method leaves behind.
    if (texture) texture->release();
    loader->release();
    return *slot != nullptr;
}

// Needs mOffer to exist. If the image is not loaded yet, the slot stays null when this returns, so
// users of the material must expect null.
void SpecialOffers::requestPicture(const std::string& name, const std::string& url, Material** slot,
                                   const char* analytics) {
    // A refused request switches the whole offer off, since it could not be shown without its
    // picture.
    if (!image_loader::requestImage(mImageFolder.c_str(), name.c_str(), serverUrl(url).c_str())) {
        mOffer->mIsActive = false;
        return;
    }
    if (image_loader::isImageLoaded(name.c_str())) {
        // An image that yields no material is removed from the loader. The offer itself stays
        // active, with an empty slot.
        if (!makeMaterial(slot, name.c_str())) image_loader::removeImage(name.c_str());
    } else if (mType == SOT_CONSTRUCTOR) {
        platform::trackAnalyticsEvent("special_offer", analytics, mOffer->mKey.c_str(), "");
    }
}

// The part shared by all kinds. False means that no new offer was set up and the caller must stop;
// true means mOffer is new and may be filled, even if it is already marked inactive. All checks
// come before the old offer is touched, so a bad record leaves it standing.
bool SpecialOffers::setupCommon(const google::protobuf::MessageLite& message) {
    Common c;
    if (!readCommon(message, c)) return false;
    // The same offer arriving again while it still runs is ignored. Rebuilding it would throw away
    // its materials and what the player has done with it, and would close its popup.
    if (mOffer && mOffer->mIsActive && getOfferTimeLeft() >= 0 && mOffer->mKey == c.key) return false;
    if (!message.IsInitialized()) return false;
    // The message counts kinds from 1, so the valid range is 1 to SOT_END inclusive, one above the
    // range of mType.
    if (c.offerType < 1 || c.offerType > SOT_END) {
        __zev_assert(__FILE__, __LINE__, "offerType < SOT_END");
        ZEV_LOG_ERROR("setupOffer(): incorrect offer type '%d'.\n", c.offerType);
        return false;
    }
    if (c.offerType - 1 != mType) {
        __zev_assert(__FILE__, __LINE__, "offerType == mType");
        ZEV_LOG_ERROR("setupOffer(): wrong offer type '%d'.\n", c.offerType);
        return false;
    }
    // A base that a script ended at the calls sets up nothing more.
    const bool replaced = !mOffer || lifetime::runWhileStands(
                                         {this},
                                         [this] {
                                             // Both listener calls come before the reset, so the
                                             // old offer can still be read while its popup closes.
                                             // Either call may run a script that ends the base,
                                             // which is why these are separate steps that stop
                                             // once this object no longer stands.
                                             if (listener()) listener()->onCloseOfferPopup();
                                         },
                                         [this] {
                                             if (listener()) listener()->onChangeOffer(mType);
                                         },
                                         [this] {
                                             mOffer.reset();
                                             // Requests made for the old offer go with it, so
                                             // their answers are not taken for the new offer's.
                                             mOfferRequestHandle = mPlayerSeenHandle = mStartBuyHandle =
                                                 mCancelBuyHandle = nullptr;
                                         });
    // An apply still under way keeps its handle: the server has granted it, so its answer is applied.
    if (!replaced) return false;
    mOffer = std::make_unique<Offer>();
    Offer& offer = *mOffer;
    offer.mKey = c.key;
    offer.mIsPlayerSee = c.playerSee;
    offer.mNeedPlayerRepeatSee = c.needRepeatSee;
    offer.mNeedShowVideo = c.needShowVideo;
    offer.mDuration = c.duration;
    offer.mNeedShowTimer = c.showTimer;
    offer.mIsRepeatable = c.repeatable;
    offer.mDiscountBackgroundType = c.backgroundType;
    // A seen offer has a running timer and the server's fixed end. An unseen one gets a
    // provisional end counted from now: at server time 1000 with a duration of 3600 it is 4600,
    // and the timer is not yet running.
    if (c.playerSee) {
        offer.mEndTime = c.expire;
        offer.mIsTimerRunning = true;
    } else {
        // Widened before the addition, so that the sum cannot wrap at 32 bits.
        offer.mEndTime = static_cast<uint64_t>(GSProtocol::getServerTimeCurrent()) + c.duration;
    }
    // The image names double as keys in the image loader, so they carry both the offer's key and
    // its kind. With a one-digit kind, a key of up to 46 characters fits whole into both names: 16
    // for the longer prefix, 46 and 1 make 63.
    offer.mButtonName = ("OffersButton" + c.key + std::to_string(mType)).substr(0, kMaxKey);
    offer.mBackgroundName = ("OffersBackground" + c.key + std::to_string(mType)).substr(0, kMaxKey);
    // This kind has no icon and must leave before the check below, which would switch it off.
    if (mType == SOT_CRYSTALS_DISCOUNT) return true;
    const std::string icon = c.icon ? pictureUrl(*c.icon) : "";
    if (icon.empty()) {
        ZEV_LOG_ERROR("setupOffer(): icon url is empty.\n");
        // The answer is still true: the offer exists, only inactive, and the caller goes on to
        // fill in its fields.
        offer.mIsActive = false;
        return true;
    }
    requestPicture(offer.mButtonName, icon, &offer.buttonMaterial, "on_icon_start_load");
    return true;
}

bool SpecialOffers::setupOfferDiscount(const proto::SpecialOfferDiscount& message) {
    // setupCommon() has to run first, as it creates the mOffer that everything below writes to.
    if (!setupCommon(message) || mType != SOT_CRYSTALS_DISCOUNT) return false;
    for (const std::string& key : message.purchase_product_keys()) {
        if (mOffer->mPurchases.size() >= kMaxPurchases) {
            __zev_assert(__FILE__, __LINE__, "canAdd()");
            break;
        }
        mOffer->mPurchases.push_back({key.substr(0, kMaxKey), {0, 0}});
    }
    const std::string background = localisedUrl(message.backgrounds(), pictureUrl);
    if (background.empty()) {
        ZEV_LOG_ERROR("setupOffer(): background url is empty.\n");
        mOffer->mIsActive = false;
        return true;
    }
    requestPicture(mOffer->mBackgroundName, background, &mOffer->backgroundMaterial, "on_background_start_load");
    // Tells the listener at once only if the picture needs no download. The check follows
    // requestPicture(), so the material has been attempted by then.
    if (image_loader::isImageLoaded(mOffer->mBackgroundName.c_str()) && listener()) listener()->onSpecialOfferUpdate();
    return true;
}

bool SpecialOffers::setupOffer(const proto::SpecialOffer& message) {
    if (!setupCommon(message) || mType != SOT_CONSTRUCTOR) return false;
    Offer& offer = *mOffer;
    // Counted from 1 in the message and from 0 here, so it must be converted before the
    // comparisons with the PT_ constants below.
    offer.mPurchaseType = message.purchase_type() - 1;
    offer.mIsPriceOnButton = message.price_on_button();
    if (offer.mPurchaseType == PT_INN_APP_PURCHASE) {
        offer.mInAppParams[0] = message.uint_10();
        offer.mInAppParams[1] = message.uint_11();
        offer.mInAppProductName = message.purchase_product_key().substr(0, kMaxKey);
    } else if (offer.mPurchaseType == PT_ON_CRYSTALS) {
        offer.mCrystalsPrice = static_cast<int32_t>(message.crystals_count_for_buy());
    }
    if (offer.mPurchaseType == PT_FOR_SHARING) {
        // An offer for sharing has no background picture, so the name prepared by setupCommon() is
        // cleared and the sharing URL becomes the required part instead.
        offer.mBackgroundName.clear();
        offer.mSharingUrl = message.sharing_url().substr(0, kMaxUrl);
        if (offer.mSharingUrl.empty()) {
            ZEV_LOG_ERROR("Offer for sharing: sharing url is empty!\n");
            offer.mIsActive = false;
        }
    } else {
        const std::string background = localisedUrl(message.backgrounds(), pictureUrl);
        if (background.empty()) {
            ZEV_LOG_ERROR("setupOffer(): background url is empty.\n");
            offer.mIsActive = false;
        } else {
            requestPicture(offer.mBackgroundName, background, &offer.backgroundMaterial, "on_background_start_load");
        }
    }
    if (isVideoToShow()) {
        const std::string video = localisedUrl(message.videos(), videoUrl);
        if (video.empty()) {
            ZEV_LOG_ERROR("setupOffer(): video url is empty.\n");
            offer.mIsActive = false;
        } else {
            // The video-pack loader is a stub: the pack is never on the device.
            offer.mVideoUrl = serverUrl(video).substr(0, kMaxUrl);
            offer.mIsVideoReady = false;
        }
    }
    return true;
}

// Sectors keep the order of the message, which is what the index-based getters rely on. Items
// after the 32nd are dropped.
bool SpecialOffers::setupOfferFortune(const proto::SpectiaOfferFortune& message) {
    if (!setupCommon(message) || mType != SOT_WHELL_OF_FORTUNE) return false;
    Offer& offer = *mOffer;
    offer.mFortuneApplyType = message.apply_type() - 1;
    offer.mIsAdSee = message.ad_see();
    for (const proto::WhellOfFortuneItem& item : message.items()) {
        if (offer.mFortuneItems.size() >= kMaxFortuneItems) {
            __zev_assert(__FILE__, __LINE__, "canAdd()");
            break;
        }
        const proto::SyncAction& action = item.action();
        const int32_t type = action.action_type();
        FortuneItem sector;
        // Stored one lower than in the message, while the tests below use the message's number: a
        // resource sector arrives as 9 and is stored as 8.
        sector.type = type - 1;
        if (type == kProtoModuleAdd) {
            sector.moduleTier = Module::tierFromProto(action.module().tier_type());
        } else if (type == kProtoSetResources) {
            sector.resourceType = resources::fromProto(action.resource().type());
            sector.count = static_cast<int32_t>(action.count());
        } else if (type >= 6 && type <= 8) {
            sector.count = static_cast<int32_t>(action.count());
        } else if (type == kProtoJackpot) {
            sector.count = static_cast<int32_t>(action.count());
            // Winners are gathered in one list for the whole offer, not per sector, and at most
            // eight are kept. Hitting that limit leaves only this inner loop; the sector itself is
            // still added.
            for (const proto::FortuneJeckpotWinner& winner : action.jackpot_winners()) {
                if (offer.mJackpotWinners.size() >= kMaxWinners) {
                    __zev_assert(__FILE__, __LINE__, "canAdd()");
                    break;
                }
                offer.mJackpotWinners.push_back({winner.name().substr(0, kMaxKey), winner.id().substr(0, kMaxKey),
                                                 winner.timestamp(), winner.reward_value()});
            }
        }
        // A type with no branch above is added too, with its other fields at their defaults, so
        // that later sectors do not shift to a lower index.
        offer.mFortuneItems.push_back(sector);
    }
    return true;
}

bool SpecialOffers::setupOfferMonetizer(const proto::SpecialOfferMonetizer& message) {
    if (!setupCommon(message) || mType != SOT_MONETIZER) return false;
    Offer& offer = *mOffer;
    Monetizer& monetizer = offer.mMonetizer;
    // Two providers are told apart: 1 stays 1 and any other value counts as 2.
    monetizer.provider = message.provider() == 1 ? 1 : 2;
    monetizer.url = message.url().substr(0, kMaxUrl);
    monetizer.name = message.name().substr(0, kMaxMonetizerName);
    monetizer.description = message.description();
    monetizer.extra = message.text_17();
    monetizer.guideline = message.guideline();
    monetizer.crystalsReward = static_cast<int32_t>(message.crystals_reward());
    // Replaces what setupCommon() decided, so a missing icon does not switch this kind off. It
    // must stay ahead of requestPicture(), which may still clear the flag when its request is
    // refused.
    offer.mIsActive = !message.disabled();
    // A fixed name in place of the one built from the key. The picture is optional: without a URL
    // nothing is requested and the offer's state does not change.
    offer.mBackgroundName = "MonetizerIcon";
    if (!message.picture_url().empty())
        requestPicture(offer.mBackgroundName, message.picture_url(), &offer.backgroundMaterial,
                       "on_background_start_load");
    return true;
}

bool SpecialOffers::setupOfferBuildingFinishNow(const proto::SpecialOfferBuildings& message) {
    if (!setupCommon(message) || mType != SOT_BUILDINGS) return false;
    Offer& offer = *mOffer;
    // The message carries no purchase type for this kind; it is always paid in crystals.
    offer.mPurchaseType = PT_ON_CRYSTALS;
    offer.mBuildingUID = message.building_uid();
    offer.mBuildingLevel = message.building_level();
    offer.mDiscountPercent = message.discount_percent();
    const std::string background = localisedUrl(message.backgrounds(), pictureUrl);
    if (background.empty()) {
        ZEV_LOG_ERROR("setupOffer(): background url is empty.\n");
        offer.mIsActive = false;
        return true;
    }
    requestPicture(offer.mBackgroundName, background, &offer.backgroundMaterial, "on_background_start_load");
    if (image_loader::isImageLoaded(offer.mBackgroundName.c_str()) && listener()) listener()->onSpecialOfferUpdate();
    return true;
}

}  // namespace gameAPI
