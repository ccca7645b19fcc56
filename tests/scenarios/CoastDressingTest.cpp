// The coast's dressing in the running game: coast-dressing.jsonl sails north along the coast of area 4 from
// the save beside it. The frame report shows one indirect draw per instance template in the geometry pass
// (the dressing skips the opaque pre-pass; only bushes and rocks may cast shadows) with the instances
// streamed around the camera, some of them in the far band, the state dump shows every
// area's generators placed their samples, and two runs draw the same picture.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class CoastDressingTest : public scenario::ScenarioTest {
protected:
    void StartFromShippedSave() {
        fs::copy_file(fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "coast-dressing.save.json",
                      fs::path(Data()) / "saveData99.json", fs::copy_options::overwrite_existing);
    }
    scenario::RunResult Headless(const std::string& tag, int frames) {
        StartFromShippedSave();
        return Run({"--headless", "--frames", std::to_string(frames), "--fixed-dt", "0.02", "--seed", "7",
                    "--data-dir", Data(), "--input-script", ShippedScript("coast-dressing.jsonl"),
                    "--screenshot", std::to_string(frames - 1) + ":" + (Dir() / (tag + ".png")).string(),
                    "--frame-report", (Dir() / (tag + ".json")).string(), "--dump-state",
                    (Dir() / (tag + "-state.json")).string(), "--log", (Dir() / (tag + ".log")).string()});
    }
};

TEST_F(CoastDressingTest, EachTemplateIsOneIndirectDrawPerPassAndTheRunsRepeat) {
    const auto first = Headless("first", 200);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto report = nlohmann::json::parse(scenario::ReadFile(Dir() / "first.json"));
    const nlohmann::json* main = nullptr;
    for (const auto& camera : report["cameras"])
        if (camera["name"] == "Main Camera") main = &camera;
    ASSERT_NE(main, nullptr);
    // tag -> template mesh -> number of draws, and the instances each drew.
    std::map<std::string, std::map<std::string, int>> draws;
    std::map<std::string, long long> instances;
    for (const auto& d : (*main)["indirectDraws"]) {
        ++draws[d["tag"].get<std::string>()][d["mesh"].get<std::string>()];
        instances[d["mesh"].get<std::string>()] = d["instances"].get<long long>();
    }
    ASSERT_EQ(draws.count("VantrelLit"), 1u);
    EXPECT_EQ(draws.count("VantrelOpaquePrePass"), 0u) << "the dressing is drawn once, in the geometry pass";
    // One draw per template in the geometry pass, and one in each of the sun's cascades for the templates
    // that cast (at the default shadow level only the sun casts).
    const int cascades = (*main)["globals"]["_CascadeCount"].get<int>();
    ASSERT_GE(cascades, 1);
    for (const auto& [tag, meshes] : draws) {
        EXPECT_TRUE(tag == "VantrelLit" || tag == "ShadowCaster") << tag;
        const int perTemplate = tag == "ShadowCaster" ? cascades : 1;
        for (const auto& [mesh, n] : meshes) EXPECT_EQ(n, perTemplate) << tag << " " << mesh;
    }
    for (const char* blades : {"Dressing Grass Tuft", "Dressing Reeds"})
        EXPECT_EQ(draws["ShadowCaster"].count(blades), 0u) << blades << " casts no shadow";
    EXPECT_EQ(draws["ShadowCaster"].count("Dressing Bush"), 1u) << "bushes cast";
    const std::set<std::string> templates = {"Dressing Grass Tuft", "Dressing Reeds", "Dressing Bush"};
    for (const auto& t : templates) {
        ASSERT_EQ(draws["VantrelLit"].count(t), 1u) << t;
        EXPECT_GT(instances[t], 0) << t;
    }
    // No more than the renderer's slots can hold (69 slots of 5000).
    for (const auto& [mesh, n] : instances) EXPECT_LE(n, 345000) << mesh;

    // Every area's land grass was placed.
    const auto state = nlohmann::json::parse(scenario::ReadFile(Dir() / "first-state.json"));
    int grassGenerators = 0;
    for (int area = 1; area <= 8; ++area) {
        const nlohmann::json* g = FindObject(state, "grass/Grass" + std::to_string(area));
        ASSERT_NE(g, nullptr) << area;
        const nlohmann::json* fields = FindFields(*g, "InstanceGenerator");
        ASSERT_NE(fields, nullptr);
        EXPECT_GT((*fields)["worldSampleCount"].get<int>(), 100) << area;
        ++grassGenerators;
    }
    EXPECT_EQ(grassGenerators, 8);
    const nlohmann::json* grass = FindObject(state, "grass");
    ASSERT_NE(grass, nullptr);
    EXPECT_GT((*FindFields(*grass, "InstanceContainer"))["chunkCount"].get<int>(), 16);
    const nlohmann::json& dressing = *FindFields(*grass, "InstanceRenderer");
    EXPECT_TRUE(dressing["_isSetup"].get<bool>());
    // The chunks more than two chunks from the camera's draw their tufts as far triangles.
    EXPECT_GT(dressing["_farInstanceRenderingCount"].get<int>(), 0);
    EXPECT_LT(dressing["_farInstanceRenderingCount"].get<int>(),
              dressing["_instanceRenderingCount"].get<int>());

    // A second run from the same save and seed draws the same picture.
    const auto second = Headless("second", 200);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    eng::Image32 a, b;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(Dir() / "first.png", a, &error)) << error;
    ASSERT_TRUE(eng::ReadPng(Dir() / "second.png", b, &error)) << error;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.texels.size(), b.texels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.texels.size(); ++i)
        differing += a.texels[i].r != b.texels[i].r || a.texels[i].g != b.texels[i].g ||
                     a.texels[i].b != b.texels[i].b;
    EXPECT_EQ(differing, 0u) << "the dressing must come out the same every run";
}

}  // namespace
