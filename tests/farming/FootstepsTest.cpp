// The blinking footprint trail: colours by print parity and phase, a swap every second of
// game time, each print on a material of its own, the phase kept across disable and enable.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farming/FootstepsManager.h"
#include "platform/core/Paths.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/TemplateAsset.h"
#include "tests/farming/FarmingTestKit.h"

namespace {

using platform::Color;
using platform::SceneObject;
using platform::SpriteRenderer;

// Builds a small trail of sprites under one blinking manager, steps the scene frame by frame and
// compares the prints' colours with expected strings. Trail wires a root object, its child prints
// and the material they start with. Its Colours() turns each print's own material into one letter,
// so a whole trail is checked in one comparison. Objects and their active state are set up before
// Wake, which is when the manager collects its prints. The last test takes a packaged template
// instead and instantiates it in a scene already awake.
const Color kRed{1, 0, 0, 1};
const Color kYellow{1, 0.9215686f, 0.0156863f, 1};

struct Trail {
    farmingtest::FarmScene scene;
    std::shared_ptr<platform::Material> shared = platform::Material::Create();
    FootstepsManager* manager = nullptr;
    std::vector<SpriteRenderer*> prints;

    // The prints are children of the manager's object and exist before Wake; a child added later
    // is not collected, as the "Late" print shows. The vector keeps creation order, which gives
    // the letters in Colours() their positions.
    explicit Trail(int count) {
        SceneObject* root = scene.Object("Footprints");
        manager = root->AddComponent<FootstepsManager>();
        for (int i = 0; i < count; ++i) {
            auto* print =
                scene.Object("Print" + std::to_string(i), root)->AddComponent<SpriteRenderer>();
            print->material = shared;
            prints.push_back(print);
        }
    }
    // "Y" for the second colour, "R" for the first, per print.
    std::string Colours() const {
        std::string out;
        for (SpriteRenderer* p : prints) {
            const Color c = p->OwnMaterial()->Color();
            // The comparison is exact, so a print with any other colour shows as '?' and fails at
            // its own position in the string.
            out += c == kYellow ? 'Y' : c == kRed ? 'R' : '?';
        }
        return out;
    }
};

TEST(Footsteps, EvenAndOddPrintsSwapColoursEverySecond) {
    Trail trail(5);
    trail.scene.Wake();
    struct Step {
        double until;  // game time reached
        const char* colours;
    };
    // The times lie 0.05 s either side of a swap. FramesUntil stops on the first frame at or past
    // the time, so with frames of 1/60 s the 0.95 step ends before 1.0 and the 1.05 step well
    // after it.
    const Step steps[] = {
        {0.5, "YRYRY"}, {0.95, "YRYRY"}, {1.05, "RYRYR"}, {1.95, "RYRYR"}, {2.05, "YRYRY"},
    };
    for (const Step& s : steps) {
        trail.scene.FramesUntil([&] { return trail.scene.world.Clock().time >= s.until; });
        EXPECT_EQ(trail.Colours(), s.colours) << "at " << s.until;
    }
    // Each print has a copy; the shared material is left alone.
    EXPECT_EQ(trail.shared->Color(), Color::White());
    EXPECT_NE(trail.prints[0]->OwnMaterial(), trail.prints[1]->OwnMaterial());
}

TEST(Footsteps, PhaseSurvivesDisableAndPrintsAreCollectedOnce) {
    struct Case {
        const char* name;
        bool componentOnly;  // switch the component, else the object
    };
    for (const Case c : {Case{"component", true}, Case{"object", false}}) {
        SCOPED_TRACE(c.name);
        Trail trail(2);
        trail.scene.Wake();
        const auto enable = [&](bool on) {
            if (c.componentOnly)
                trail.manager->SetEnabled(on);
            else
                trail.manager->GameObject().SetActive(on);
        };
        // Swaps at 1 s and 2 s bring the trail back to its first colours, with half a second left
        // before the next one.
        trail.scene.FramesUntil([&] { return trail.scene.world.Clock().time >= 2.5; });
        EXPECT_EQ(trail.Colours(), "YR");
        enable(false);
        const bool phase = trail.manager->togggle;

        // Still while off, then resumes with the same phase.
        auto* late = trail.scene.Object("Late", &trail.manager->GameObject())
                         ->AddComponent<SpriteRenderer>();
        trail.scene.Frames(120);
        EXPECT_EQ(trail.manager->togggle, phase);
        EXPECT_EQ(trail.Colours(), "YR");
        enable(true);
        EXPECT_EQ(trail.manager->togggle, phase);
        EXPECT_EQ(trail.Colours(), "YR");
        // The late sprite is a child by now, but enabling again does not collect a second time, so
        // the count stays at 2.
        EXPECT_EQ(trail.manager->footSteps.size(), 2u);
        EXPECT_FALSE(late->HasOwnMaterial());  // not a collected print
        const double back = trail.scene.world.Clock().time;
        // The wait counts from the moment of enabling. 1.05 s holds exactly one swap whether the
        // blink finishes its old second or begins a new one, so YR must become RY.
        trail.scene.FramesUntil([&] { return trail.scene.world.Clock().time >= back + 1.05; });
        EXPECT_EQ(trail.Colours(), "RY");
    }
}

TEST(Footsteps, OnlyActivePrintsAreCollectedAndPausedTimeHoldsTheBlink) {
    Trail trail(3);
    // Switched off before Wake, because collection looks at the active state at that moment.
    trail.prints[1]->GameObject().SetActive(false);
    trail.scene.Wake();
    ASSERT_EQ(trail.manager->footSteps.size(), 2u);
    // The skipped print leaves no gap: index 1 of the collected list is the third print.
    EXPECT_EQ(trail.manager->footSteps[1].Get(), trail.prints[2]);
    EXPECT_FALSE(trail.prints[1]->HasOwnMaterial());

    trail.scene.world.SetTimeScale(0);
    // At normal speed 180 frames would be three seconds and three swaps. An odd number would leave
    // the flag flipped, so a true flag shows that none ran.
    trail.scene.Frames(180);
    EXPECT_TRUE(trail.manager->togggle);
    trail.scene.world.SetTimeScale(1);
    trail.scene.FramesUntil([&] { return !trail.manager->togggle; });
    // Paused frames add nothing to game time, so the first swap still falls at 1.0, give or take a
    // frame and a half.
    EXPECT_NEAR(trail.scene.world.Clock().time, 1.0, 1.5 / 60);
}

TEST(Footsteps, PackagedTrailBlinksItsEightPrints) {
    std::vector<std::string> errors;
    const auto trailTemplate =
        platform::TemplateAsset::LoadFile(platform::PackageRoot(), "FootprintTrail", errors);
    ASSERT_TRUE(trailTemplate) << ::testing::PrintToString(errors);
    farmingtest::FarmScene scene;
    scene.Wake();
    SceneObject* root = scene.world.Instantiate(*trailTemplate);
    auto* trail = root->GetComponent<FootstepsManager>();
    ASSERT_NE(trail, nullptr);
    // No frame is stepped after Instantiate: collection and the first colouring are already done
    // when it returns.
    ASSERT_EQ(trail->footSteps.size(), 8u);
    std::string colours;
    for (const auto& print : trail->footSteps) {
        ASSERT_NE(print->Sprite(), nullptr);
        const Color c = print->OwnMaterial()->Color();
        colours += c == kYellow ? 'Y' : c == kRed ? 'R' : '?';
    }
    EXPECT_EQ(colours, "YRYRYRYR");
    // Flat on the ground, toes (the sprite's up) along the trail's forward axis.
    EXPECT_NEAR(trail->footSteps[7]->GetTransform().Position().z, 3.5f, 1e-4f);
    EXPECT_NEAR(trail->footSteps[0]->GetTransform().Up().z, 1, 1e-4f);
}

}  // namespace
