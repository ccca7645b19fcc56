#pragma once
// The fixture of the tests that draw through the pixel-art pipeline on a headless GPU: one headless display
// of Width × Height per suite (unless a display is already up), and the pipeline shut down and its statics
// reset after every test. A test's SetUp checks for the device in its own way, then installs the pipeline.

#include "engine/core/PlayerLoop.h"
#include "engine/platform/Display.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/VantrelPipeline.h"

#include <memory>
#include <string>

namespace rendertest {

template <int Width, int Height>
class HeadlessPipelineTest : public RenderTest {
protected:
    static void SetUpTestSuite() {
        if (eng::Display::Current() != nullptr) return;
        std::string error;
        display_ = eng::Display::Create({eng::DisplayMode::Headless, Width, Height}, &error).release();
    }
    static void TearDownTestSuite() {
        vantrel::ShutdownPipeline();
        eng::PlayerLoop::ResetForTests();
        delete display_;
        display_ = nullptr;
    }
    void TearDown() override {
        vantrel::ShutdownPipeline();
        vantrel::PixelArt::ResetStaticsForTests();
        RenderTest::TearDown();
    }

    // Installs the pipeline with an empty palette: the shaders fall back to their own colours, which no
    // palette edit can change.
    static std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> InstallPixelArtPipeline() {
        vantrel::PixelArt::ResetStaticsForTests();
        auto asset = vantrel::InstallPipeline();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        return asset;
    }

private:
    inline static eng::Display* display_ = nullptr;
};

}  // namespace rendertest
