#pragma once

// The scripts' rewarded-video functions (video_ads_...) and the constants table video_ads.
namespace video_ads_export {

void registerAll();

}  // namespace video_ads_export
