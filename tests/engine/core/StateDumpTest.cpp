/*
 * Checks the JSON snapshot of the running game: frame, scene, registered statics, and each object
 * with its components and fields. Everything has one member of each supported kind and lists them
 * through Fields, which the dump turns into named JSON values. One test compares the tree in
 * memory, the other writes it to a file and parses it back.
 */
#include "engine/core/StateDump.h"

#include "CoreTestSupport.h"
#include "TestFolder.h"

#include <fstream>

namespace {

enum class Mode { Off, On };

// A plain struct, not a component: having a Fields method is enough for it to be written as a
// nested JSON object.
struct Track {
    std::string clip;
    float volume = 1.0f;
    void Fields(eng::FieldVisitor& v) {
        v.Field("Clip", clip);
        v.Field("Volume", volume);
    }
};

class Everything : public eng::Behaviour {
    ENG_COMPONENT(Everything)
    void Fields(eng::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("name", name);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("mode", mode);
        v.Field("levels", levels);
        v.Field("oil", oil);
        v.Field("target", target);
        v.Field("missing", missing);
        v.Field("track", track);
    }
    bool flag = true;
    int count = -1;
    // Not exact in binary: widened to double it would print as 3.3499999..., but the dump is
    // expected to show 3.35.
    float speed = 3.35f;
    std::string name = "boat";
    eng::Vector2Int size{2, 1};
    eng::Vector3 offset{0.1f, 0, -1};
    eng::Color tint{1, 0.5f, 0, 1};
    Mode mode = Mode::On;
    std::vector<int> levels{-1, 0, 2};
    std::array<float, 2> oil{150, 436};
    eng::Ref<eng::GameObject> target;
    // Left unset so that the dump has an empty reference to write, which appears as null.
    eng::Ref<eng::Transform> missing;
    Track track{"song", 0.25f};
};

class StateDumpTest : public coretest::CoreTest {};

TEST_F(StateDumpTest, ObjectsComponentsFieldsAndStatics) {
    static float coins = 12.5f;
    eng::RegisterStatics("UpgradeStation", [](eng::FieldVisitor& v) { v.Field("coins", coins); });
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    boat->tag = "Player";
    eng::GameObject* collector = eng::GameObject::Create("Collector", boat->transform());
    collector->transform()->SetLocalPosition({1, 0, 0});
    auto* e = collector->AddComponent<Everything>();
    e->target = boat;
    // A disabled component is still dumped, with enabled false, while its object stays active.
    e->SetEnabled(false);
    RunFrames(2);

    const auto dump = eng::BuildStateDump();
    EXPECT_EQ(dump["frame"], 2);
    EXPECT_EQ(dump["scene"], "Untitled");
    EXPECT_EQ(dump["statics"]["UpgradeStation"]["coins"], 12.5);
    ASSERT_EQ(dump["objects"].size(), 2u);
    // Parents come before their children, so Boat is entry 0 and Collector entry 1.
    const auto& o = dump["objects"][1];
    EXPECT_EQ(o["path"], "Boat/Collector");
    EXPECT_EQ(o["name"], "Collector");
    EXPECT_EQ(o["tag"], "Untagged");
    EXPECT_EQ(o["active"], true);
    EXPECT_EQ(o["position"].dump(), "[1.0,0.0,0.0]");
    const auto& c = o["components"][0];
    EXPECT_EQ(c["type"], "Everything");
    EXPECT_EQ(c["enabled"], false);
    // Compared as text, so the order of the keys counts too: it must follow the Field calls. The
    // enum is written as its number and the reference to Boat as a string.
    EXPECT_EQ(c["fields"].dump(),
              R"({"flag":true,"count":-1,"speed":3.35,"name":"boat","size":[2,1],"offset":[0.1,0.0,-1.0],)"
              R"("tint":[1.0,0.5,0.0,1.0],"mode":1,"levels":[-1,0,2],"oil":[150.0,436.0],"target":"Boat",)"
              R"("missing":null,"track":{"Clip":"song","Volume":0.25}})");
    // The registration is global, so it is taken back here to keep it out of later dumps.
    eng::UnregisterStatics("UpgradeStation");
}

TEST_F(StateDumpTest, WritesAFileAndReportsAnUnwritablePath) {
    const auto dir = testsupport::OwnTestFolder();
    std::string error;
    ASSERT_TRUE(eng::WriteStateDump(dir / "state.json", &error)) << error;
    std::ifstream in(dir / "state.json");
    const auto parsed = nlohmann::json::parse(in);
    EXPECT_TRUE(parsed.contains("objects"));
    // The missing folder is not created; the call returns false and fills in the error text.
    EXPECT_FALSE(eng::WriteStateDump(dir / "no-such-folder" / "state.json", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
