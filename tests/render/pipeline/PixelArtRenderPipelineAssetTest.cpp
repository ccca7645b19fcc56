// The pipeline asset's rendering-layer names.

#include "render/pipeline/PixelArtRenderPipelineAsset.h"

#include <gtest/gtest.h>

namespace {

// Checks that validation fills empty layer names, keeps given ones, builds the prefixed list from
// them and brings both lists back to 31 entries, and that the material getters return null.
TEST(PixelArtRenderPipelineAssetTest, EmptyLayerNamesGetNumberedLabels) {
    vantrel::PixelArtRenderPipelineAsset asset;
    ASSERT_EQ(asset.renderingLayerNames.size(), 31u);
    // One name is set to show that it is kept. In the defaults the prefix counts from 0 and the
    // label from 1, so entry 4 reads "4: Layer 5".
    asset.renderingLayerNames[2] = "Water";
    asset.ValidateRenderingLayerNames();
    EXPECT_EQ(asset.renderingLayerNames[0], "Layer 1");
    EXPECT_EQ(asset._prefixedRenderingLayerNames[0], "0: Layer 1");
    EXPECT_EQ(asset.renderingLayerNames[4], "Layer 5");
    EXPECT_EQ(asset._prefixedRenderingLayerNames[4], "4: Layer 5");
    EXPECT_EQ(asset.renderingLayerNames[2], "Water");
    EXPECT_EQ(asset._prefixedRenderingLayerNames[2], "2: Water");
}

TEST(PixelArtRenderPipelineAssetTest, ArraysOfTheWrongLengthAreResized) {
    vantrel::PixelArtRenderPipelineAsset asset;
    // One list is too short and the other empty; the last entry, 30, proves that the added ones
    // are labelled too.
    asset.renderingLayerNames.resize(3);
    asset._prefixedRenderingLayerNames.clear();
    asset.ValidateRenderingLayerNames();
    EXPECT_EQ(asset.renderingLayerNames.size(), 31u);
    EXPECT_EQ(asset._prefixedRenderingLayerNames.size(), 31u);
    EXPECT_EQ(asset._prefixedRenderingLayerNames[30], "30: Layer 31");
}

TEST(PixelArtRenderPipelineAssetTest, MaterialLookupsGiveNone) {
    vantrel::PixelArtRenderPipelineAsset asset;
    EXPECT_EQ(asset.defaultMaterial(), nullptr);
    EXPECT_EQ(asset.defaultPixelLineMaterial(), nullptr);
    EXPECT_EQ(asset.GetMaterial(vantrel::PixelArtRenderPipelineAsset::MaterialKind::Decal), nullptr);
}

}  // namespace
