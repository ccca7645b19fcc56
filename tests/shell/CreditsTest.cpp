/*
 * Plays the end credits frame by frame and checks how they scroll and how they end. The fixture
 * ties an inactive roll to a boss; a test starts the roll by activating its object and then lets
 * time pass in frames of 0.02 s. The roll ends either by a use press while the boss's prompt shows
 * or by its own 180 s timer. Both ends lead to the same way back, which fades the picture together
 * with the boss's colour filter and then switches the roll's object off.
 */
#include "shell/Credits.h"

#include "gameplay/ColorFilter.h"
#include "gameplay/EndBoss.h"
#include "gameplay/ToolsTestSupport.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/ui/Image.h"
#include "render/pipeline/volumes/ColorGrading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The roll with a picture, two land pieces and three water pieces, and the boss that owns its prompts and
// its way back.
class CreditsTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        bossObject = eng::GameObject::Create("EndBoss");
        boss = bossObject->AddComponent<EndBoss>();
        boss->skipCreditsText = eng::GameObject::Create("SkipText");
        boss->skipCreditsText->SetActive(false);
        boss->skipCreditsForTouch = eng::GameObject::Create("SkipTouch");
        boss->skipCreditsForTouch->SetActive(false);
        eng::GameObject* fade = eng::GameObject::Create("Fade");
        auto* volume = fade->AddComponent<eng::Volume>();
        auto profile = std::make_shared<eng::VolumeProfile>("Fade");
        ColorFilter::Prepare(profile->Add<vantrel::ColorAdjustments>());
        volume->sharedProfile = profile;
        boss->volume = volume;

        creditsObject = eng::GameObject::Create("Credits");
        // Switched off before the component is added, so the roll does not start until a test
        // activates it and every frame after that can be counted.
        creditsObject->SetActive(false);
        credits = creditsObject->AddComponent<Credits>();
        credits->endBossScript = boss;
        eng::GameObject* canvas = eng::GameObject::Create("Canvas", creditsObject->transform());
        picture = eng::GameObject::Create("CreditsPNG", canvas->transform());
        // Entering the roll has to replace this y with its own start value, while the x of 1 must
        // survive.
        picture->transform()->SetLocalPosition({1.0f, 40.0f, 0.0f});
        picture->AddComponent<eng::Image>();
        credits->creditsPNG = picture;
        const float landZ[] = {249.5f, 230.0f};
        for (float z : landZ) credits->lands.emplace_back(Piece("Land", z));
        for (int i = 0; i < 3; ++i)
            credits->waters[static_cast<std::size_t>(i)] = Piece("Water", 200.0f + 16.0f * i);
        boss->credits = creditsObject;
        Frames(1);
    }
    // The position is set in world space, because the strip is checked by its world z.
    eng::GameObject* Piece(const std::string& name, float z) {
        eng::GameObject* go = eng::GameObject::Create(name, creditsObject->transform());
        go->transform()->SetPosition({-633.0f, 0.0f, z});
        return go;
    }
    static float Z(const eng::Ref<eng::GameObject>& go) { return go->transform()->position().z; }
    void ShowPrompt() { boss->skipCreditsForTouch->SetActive(true); }
    // Takes two frames, 0.04 s of the roll's time: one sees the key down, the other sees it
    // released, so a later call counts as a new press.
    void PressUse() {
        Key(eng::Key::E, true);
        Frames(1);
        Key(eng::Key::E, false);
        Frames(1);
    }
    // Counts the log line that marks an end by the timer, which tells it apart from a skip: both
    // raise wayBackStarts(), but a skip leaves this at 0.
    int TimerLines() const {
        int n = 0;
        for (const auto& line : infos) n += line == "GoToMainMenuTimer() from Timer()" ? 1 : 0;
        return n;
    }

    eng::GameObject* bossObject = nullptr;
    EndBoss* boss = nullptr;
    eng::GameObject* creditsObject = nullptr;
    Credits* credits = nullptr;
    eng::GameObject* picture = nullptr;
};

TEST_F(CreditsTest, ThePictureScrollsFromItsStartAndTheStripWrapsInTheSameFrame) {
    creditsObject->SetActive(true);
    EXPECT_FLOAT_EQ(picture->transform()->localPosition().y, Credits::kPictureStartY);
    EXPECT_FLOAT_EQ(picture->transform()->localPosition().x, 1.0f);
    const float pictureStart = picture->transform()->position().z;
    // Chosen times: after 0.24 s the first land piece is just short of the line, after 0.26 s it has wrapped.
    struct Step {
        int frames;
        float land0, land1, water0;
    };
    // The strip moves 2 units a second, 0.04 a frame. Twelve frames bring the first land piece
    // from 249.5 to 249.98; the next would bring it to 250.02, past the line at 250, so it is put
    // at exactly 200 with the excess dropped. Fifty more frames add 2 to each piece.
    const Step steps[] = {
        {12, 249.5f + 0.48f, 230.48f, 200.48f},
        {1, 200.0f, 230.52f, 200.52f},
        {50, 202.0f, 232.52f, 202.52f},
    };
    int total = 0;
    for (const Step& s : steps) {
        Frames(s.frames);
        total += s.frames;
        SCOPED_TRACE("after " + std::to_string(total) + " frames");
        EXPECT_NEAR(Z(credits->lands[0]), s.land0, 1e-3f);
        EXPECT_NEAR(Z(credits->lands[1]), s.land1, 1e-3f);
        EXPECT_NEAR(Z(credits->waters[0]), s.water0, 1e-3f);
        // The picture runs ten times as fast as the strip: 0.4 a frame, 25.2 after all 63 frames.
        // The wider tolerance leaves room for the rounding of many small steps.
        EXPECT_NEAR(picture->transform()->position().z, pictureStart + 20.0f * 0.02f * total, 1e-2f);
    }
    // A second entry starts the picture over.
    creditsObject->SetActive(false);
    creditsObject->SetActive(true);
    EXPECT_FLOAT_EQ(picture->transform()->localPosition().y, Credits::kPictureStartY);
}

TEST_F(CreditsTest, UseBeforeThePromptShowsDoesNothing) {
    creditsObject->SetActive(true);
    PressUse();
    EXPECT_EQ(credits->wayBackStarts(), 0);
    ShowPrompt();
    PressUse();
    EXPECT_EQ(credits->wayBackStarts(), 1);
    EXPECT_FALSE(boss->skipCreditsForTouch->activeSelf());
}

TEST_F(CreditsTest, ALateSkipRunsTheWayBackOnce) {
    creditsObject->SetActive(true);
    ShowPrompt();
    Frames(static_cast<int>(177.0f / 0.02f));  // three seconds before the roll's end
    EXPECT_TRUE(creditsObject->activeSelf());
    PressUse();
    EXPECT_EQ(credits->wayBackStarts(), 1);
    // Past the 180 s and to the end of the way back (two 3 s fades).
    Frames(static_cast<int>(8.0f / 0.02f));
    // About 185 s have passed, so the timer's moment came while the way back was already running.
    // It must neither start a second one nor log its line.
    EXPECT_EQ(credits->wayBackStarts(), 1);
    EXPECT_EQ(TimerLines(), 0);
    EXPECT_FALSE(creditsObject->activeSelf());
    // Both colours have to be white again once the roll is off, or the fade would still tint what
    // is shown next.
    EXPECT_EQ(picture->GetComponent<eng::Image>()->color, eng::Color::white());
    EXPECT_EQ(ColorFilter::Get(boss->volume.get()), eng::Color::white());
}

TEST_F(CreditsTest, AnUnskippedRollEndsAfter180Seconds) {
    creditsObject->SetActive(true);
    Frames(static_cast<int>(179.9f / 0.02f));
    EXPECT_EQ(credits->wayBackStarts(), 0);
    // These 0.2 s carry the roll from just under 179.9 s to just over 180 s, so the start of the
    // way back is pinned to that short span.
    Frames(10);
    EXPECT_EQ(credits->wayBackStarts(), 1);
    EXPECT_EQ(TimerLines(), 1);
    // The way back darkens the picture a step ahead of the filter.
    Frames(75);
    // About 1.5 s into the first 3 s fade, so roughly half of the white is gone.
    const eng::Color c = picture->GetComponent<eng::Image>()->color;
    EXPECT_LT(c.r, 0.6f);
    EXPECT_LE(c.r, ColorFilter::Get(boss->volume.get()).r);
    Frames(400);
    EXPECT_FALSE(creditsObject->activeSelf());
}

}  // namespace
