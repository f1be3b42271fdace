// Pose tracks of animator states: keys sampled at the clip time on game time, looping with
// the clip, held at the end of one that does not loop, every object of the target's name
// posed, and the scene pose back when a state without the track plays.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "tests/platform/EngineTestKit.h"

namespace platform {
namespace {

constexpr double kFrame = 1.0 / 16.0;

// "Swing" loops a 1 s arm swing; "Chop" plays once with the arm and a moved hand; "Stand"
// has no track. "Mode" picks the state.
constexpr const char* kController = R"({
  "parameters": [ { "name": "Mode", "type": "int" } ],
  "states": [
    { "name": "Swing", "length": 1.0, "loop": true,
      "tracks": [ { "target": "Arm",
                    "rotations": [ [0, -20, 0, 0], [0.5, 20, 0, 0], [1, -20, 0, 0] ] } ] },
    { "name": "Chop", "length": 0.5, "loop": false,
      "tracks": [ { "target": "Arm", "rotations": [ [0, 0, 0, 0], [0.25, 90, 0, 0] ] },
                  { "target": "Hand", "positions": [ [0, 0, 1, 0], [0.5, 0, 2, 0] ] } ] },
    { "name": "Stand" }
  ],
  "transitions": [
    { "from": "any", "to": "Chop", "conditions": [ { "parameter": "Mode", "mode": "equals", "value": 1 } ] },
    { "from": "any", "to": "Stand", "conditions": [ { "parameter": "Mode", "mode": "equals", "value": 2 } ] },
    { "from": "any", "to": "Swing", "conditions": [ { "parameter": "Mode", "mode": "equals", "value": 0 } ] }
  ]
})";

std::shared_ptr<AnimatorController> Parsed(const char* text) {
    std::string error;
    auto c = AnimatorController::Parse(text, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// The pitch a rotation makes of the forward axis, in degrees (the tracks here turn about x).
float Pitch(const Transform& t) {
    const Vector3 f = t.LocalRotation() * Vector3::Forward();
    return -std::atan2(f.y, f.z) * 180.0f / 3.14159265f;
}

struct Rig {
    World world;
    SceneObject* root = nullptr;
    Transform* arm = nullptr;
    Transform* hiddenArm = nullptr;  // a second model's arm, inactive
    Transform* hand = nullptr;
    Animator* animator = nullptr;
    Rig() {
        root = world.CreateObject("Farmer");
        root->SetActive(false);
        SceneObject* model = world.CreateObject("Model");
        model->SetParent(root, false);
        SceneObject* a = world.CreateObject("Arm");
        a->SetParent(model, false);
        a->GetTransform().LocalEulerAngles({5, 0, 0});
        arm = &a->GetTransform();
        SceneObject* other = world.CreateObject("Other");
        other->SetParent(root, false);
        other->SetActive(false);
        SceneObject* b = world.CreateObject("Arm");
        b->SetParent(other, false);
        hiddenArm = &b->GetTransform();
        SceneObject* h = world.CreateObject("Hand");
        h->SetParent(root, false);
        h->GetTransform().LocalPosition({0.3f, 0.9f, 0});
        hand = &h->GetTransform();
        animator = root->AddComponent<Animator>();
        animator->controller = Parsed(kController);
        root->SetActive(true);
    }
    void Step(int frames) { enginetest::StepFrames(world, frames, kFrame); }
};

TEST(AnimationTracks, KeysSampledAtClipTimeLoopingSwitchingAndBackToRest) {
    Rig rig;
    // Each row: the Mode set, the frames stepped (1/16 s each), then the arm's pitch, the
    // hidden arm's pitch and the hand's place after them.
    const struct {
        int mode;
        int frames;
        float armPitch;
        float hiddenPitch;
        float handX, handY;
    } rows[] = {
        {0, 1, -15, -15, 0.3f, 0.9f},  // 1/16 s into the swing
        {0, 3, 0, 0, 0.3f, 0.9f},      // 0.25 s: halfway up
        {0, 4, 20, 20, 0.3f, 0.9f},    // 0.5 s: the top key
        {0, 6, -10, -10, 0.3f, 0.9f},  // 0.875 s: on the way down
        {0, 6, 0, 0, 0.3f, 0.9f},      // 1.25 s: the second loop, halfway up again
        {1, 2, 45, 45, 0, 1.25f},      // the chop starts in the frame that switches: 0.125 s
        {1, 8, 90, 90, 0, 2},          // held at its end: the clip does not loop
        {2, 1, 5, 0, 0.3f, 0.9f},      // a state without tracks: the scene pose again
        {0, 2, -10, -10, 0.3f, 0.9f},  // the swing again from its start: 0.125 s
    };
    for (const auto& row : rows) {
        rig.animator->SetInteger("Mode", row.mode);
        rig.Step(row.frames);
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " at " +
                     std::to_string(rig.world.Clock().time) + " s");
        EXPECT_NEAR(Pitch(*rig.arm), row.armPitch, 0.05f);
        EXPECT_NEAR(Pitch(*rig.hiddenArm), row.hiddenPitch, 0.05f);
        EXPECT_NEAR(rig.hand->LocalPosition().x, row.handX, 1e-4f);
        EXPECT_NEAR(rig.hand->LocalPosition().y, row.handY, 1e-4f);
    }
}

TEST(AnimationTracks, SampleKeysBlendsAndHoldsOutside) {
    const std::vector<TrackKey> keys = {{0.2f, {0, 0, 0}}, {0.6f, {40, 4, 0}}, {1, {0, 0, 8}}};
    const struct {
        float time;
        Vector3 value;
    } rows[] = {
        {0, {0, 0, 0}},     {0.2f, {0, 0, 0}}, {0.4f, {20, 2, 0}}, {0.6f, {40, 4, 0}},
        {0.8f, {20, 2, 4}}, {1, {0, 0, 8}},    {3, {0, 0, 8}},
    };
    for (const auto& row : rows) {
        const Vector3 v = SampleKeys(keys, row.time);
        EXPECT_NEAR(v.x, row.value.x, 1e-4f) << row.time;
        EXPECT_NEAR(v.y, row.value.y, 1e-4f) << row.time;
        EXPECT_NEAR(v.z, row.value.z, 1e-4f) << row.time;
    }
    EXPECT_NEAR(SampleKeys({}, 1).x, 0, 0);
}

TEST(AnimationTracks, BrokenTracksSayWhere) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"states": [{"name": "A", "tracks": [{"rotations": [[0, 1, 2, 3]]}]}]})",
         "states[0].tracks[0].target: missing"},
        {R"({"states": [{"name": "A", "tracks": [{"target": "T"}]}]})",
         "states[0].tracks[0]: a track needs rotations or positions"},
        {R"({"states": [{"name": "A", "tracks": [{"target": "T", "rotations": [[0, 1, 2]]}]}]})",
         "states[0].tracks[0].rotations[0]: expected [time, x, y, z]"},
        {R"({"states": [{"name": "A", "length": 1, "tracks": [{"target": "T", "positions": [[2, 0, 0, 0]]}]}]})",
         "states[0].tracks[0].positions[0]: time outside the clip"},
        {R"({"states": [{"name": "A", "tracks": [{"target": "T", "rotations": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]}]})",
         "states[0].tracks[0].rotations[1]: time before the key ahead of it"},
        {R"({"states": [{"name": "A", "tracks": [{"target": "T", "rotations": [[0, 0, 0, 0]]},
             {"target": "T", "positions": [[0, 0, 0, 0]]}]}]})",
         "states[0].tracks[1].target: \"T\" has a track already"},
        {R"({"states": [{"name": "A", "tracks": [{"target": "T", "scale": []}]}]})",
         "unknown key \"scale\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n -> " << error;
    }
}

}  // namespace
}  // namespace platform
