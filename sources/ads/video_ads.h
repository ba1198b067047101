#pragma once

#include <cstdint>

// Rewarded videos: what a watched video gives.
namespace video_ads {

// The ad services a video can come from.
constexpr int32_t numAdServices = 8;

// Seconds a watched video takes off a running upgrade or production ("ad", "videoAdSpeedUpTimeSeconds").
int32_t getVideoAdSpeedUpTimeSeconds();

}  // namespace video_ads
