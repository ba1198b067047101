// The cloud pictures: soft white heaps inside a clear border, the same for the same index, different between
// indices, none outside the range.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/clouds/cloud_pattern.h"

namespace {

using cloud_pattern::CloudImage;

// Pixels are stored row by row, four bytes each with alpha last. In an image 10 wide, x 2 and y 1
// give (1 * 10 + 2) * 4 + 3 = 51.
uint8_t alphaAt(const CloudImage& image, int32_t x, int32_t y) {
    return image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
}

TEST(CloudPatternTest, EachCloudIsASoftHeapInsideAClearBorder) {
    for (int32_t index = cloud_pattern::kFirstCloud; index < cloud_pattern::kFirstCloud + cloud_pattern::kNumClouds;
         ++index) {
        SCOPED_TRACE(index);
        const CloudImage cloud = cloud_pattern::makeCloud(index);
        ASSERT_EQ(cloud.width, cloud_pattern::kWidth);
        ASSERT_EQ(cloud.height, cloud_pattern::kHeight);
        ASSERT_EQ(cloud.rgba.size(), size_t(cloud.width) * size_t(cloud.height) * 4);
        // Collects the highest alpha along all four edges, so a single zero proves every border
        // pixel clear.
        uint8_t edgeAlpha = 0;
        for (int32_t x = 0; x < cloud.width; ++x)
            edgeAlpha = std::max({edgeAlpha, alphaAt(cloud, x, 0), alphaAt(cloud, x, cloud.height - 1)});
        for (int32_t y = 0; y < cloud.height; ++y)
            edgeAlpha = std::max({edgeAlpha, alphaAt(cloud, 0, y), alphaAt(cloud, cloud.width - 1, y)});
        EXPECT_EQ(edgeAlpha, 0) << "the border is clear";
        EXPECT_GT(alphaAt(cloud, cloud.width / 2, cloud.height / 2), 200) << "the heap is dense in the middle";
        size_t covered = 0;
        uint8_t darkest = 255;
        for (size_t i = 0; i < cloud.rgba.size(); i += 4) {
            // Fully transparent pixels are left out: their colour does not show, and counting it
            // could spoil the darkest value.
            if (cloud.rgba[i + 3] == 0) continue;
            ++covered;
            // Reads the first colour byte only, so the other two channels are not checked for
            // greyness.
            darkest = std::min(darkest, cloud.rgba[i]);
        }
        const double share = double(covered) / double(cloud.width * cloud.height);
        EXPECT_GT(share, 0.25) << "a heap, not a dot";
        EXPECT_LT(share, 0.9) << "a heap, not a sheet";
        EXPECT_GE(darkest, 180) << "white to light grey where it shows";
        // Drawing the cloud again must give identical bytes, so the generator may not depend on
        // state left by earlier calls.
        EXPECT_EQ(cloud_pattern::makeCloud(index).rgba, cloud.rgba) << "the same picture every time";
    }
    EXPECT_NE(cloud_pattern::makeCloud(1).rgba, cloud_pattern::makeCloud(2).rgba);
    EXPECT_NE(cloud_pattern::makeCloud(2).rgba, cloud_pattern::makeCloud(3).rgba);
    // An index outside the range yields an image of width 0 rather than a failure; 0 and 4 lie
    // just beyond the valid 1 to 3.
    for (int32_t outside : {0, 4, -1}) EXPECT_EQ(cloud_pattern::makeCloud(outside).width, 0) << outside;
}

}  // namespace
