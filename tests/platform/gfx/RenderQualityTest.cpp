// The quality levels: what each turns on, and how the sun's shadows, the sky, the fog and the
// smoothed edges look in a drawn frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gfx/SceneDrawer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "tests/platform/gfx/GfxTestKit.h"

using namespace platform;
using gfxtest::GfxFixture;
using gfxtest::Near;
using gfxtest::Rgba;

namespace {

const Color kSky{0.55f, 0.75f, 0.95f, 1};
const Color kGrass{0.3f, 0.6f, 0.25f, 1};

int Brightness(Rgba p) {
    return p.r + p.g + p.b;
}

}  // namespace

TEST(RenderSettings, EachLevelTurnsOnItsFeatures) {
    struct Case {
        RenderQuality quality;
        bool shadows, antialiasing, specular, sky, fog;
    };
    const Case cases[] = {
        {RenderQuality::Low, false, false, false, false, false},
        {RenderQuality::Medium, true, false, true, true, true},
        {RenderQuality::High, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        const RenderFeatures f = RenderSettings::FeaturesOf(c.quality);
        EXPECT_EQ(f.shadows, c.shadows);
        EXPECT_EQ(f.shadows, f.shadowMapSize > 0);
        EXPECT_EQ(f.antialiasing, c.antialiasing);
        EXPECT_EQ(f.specular, c.specular);
        EXPECT_EQ(f.skyGradient, c.sky);
        EXPECT_EQ(f.fog, c.fog);
    }
    EXPECT_GT(RenderSettings::FeaturesOf(RenderQuality::High).shadowFilterRadius,
              RenderSettings::FeaturesOf(RenderQuality::Medium).shadowFilterRadius);
}

TEST(RenderSettings, AStoredIndexOutsideTheChoicesIsClamped) {
    const std::pair<int, RenderQuality> cases[] = {{-3, RenderQuality::Low},
                                                   {0, RenderQuality::Low},
                                                   {1, RenderQuality::Medium},
                                                   {2, RenderQuality::High},
                                                   {7, RenderQuality::High}};
    for (auto [index, quality] : cases) {
        RenderSettings::QualityIndex(index);
        EXPECT_EQ(RenderSettings::Quality(), quality) << index;
    }
    RenderSettings::Quality(RenderSettings::kDefaultQuality);
}

class QualityRender : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        if (HasFatalFailure()) return;
        camera = world.CreateObject("Camera")->AddComponent<Camera>();
        camera->backgroundColor = kSky;
        camera->farClip = 100;
    }
    void TearDown() override {
        RenderSettings::Quality(RenderSettings::kDefaultQuality);
        GfxFixture::TearDown();
    }
    SceneObject* Add(PrimitiveType type, Vector3 at, Vector3 scale, Color color) {
        SceneObject* o = world.CreateObject("Mesh");
        o->GetTransform().Position(at);
        o->GetTransform().LocalScale(scale);
        o->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(type);
        o->AddComponent<MeshRenderer>()->material = Material::Create(color);
        return o;
    }
    void RenderAt(RenderQuality quality) {
        RenderSettings::Quality(quality);
        Render();
    }

    Camera* camera = nullptr;
};

TEST_F(QualityRender, ABlockThrowsItsShadowBesideItsFootOnlyWithShadowsOn) {
    // Straight down from 6 m at a block of 1 x 2 x 1 m on the ground; the sun high to one
    // side, so the shadow reaches 1 m past the block's foot on that side of the screen.
    camera->GetTransform().SetPositionAndRotation(
        {0, 6, 0}, Quaternion::LookRotation(Vector3::Down(), Vector3::Forward()));
    renderer->SetSun({1, 2, 0}, 0.4f);
    Add(PrimitiveType::Plane, {0, 0, 0}, {3, 1, 3}, kGrass);
    SceneObject* block = Add(PrimitiveType::Box, {0, 1, 0}, {1, 2, 1}, Color::White());
    const int cx = kWidth / 2, cy = kHeight / 2;
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
        SCOPED_TRACE(static_cast<int>(q));
        block->SetActive(false);
        RenderAt(q);
        // Beside the block's top (seen 20 px either side of the centre): the ground 0.6 m
        // and 1.2 m from its axis; and far off, 2 m out and in a corner.
        const Rgba openLeft = At(cx - 30, cy), openRight = At(cx + 30, cy);
        const Rgba openFar[3] = {At(cx + 60, cy), At(cx - 60, cy), At(8, 8)};
        block->SetActive(true);
        RenderAt(q);
        const Rgba left[2] = {At(cx - 24, cy), At(cx - 30, cy)};
        const Rgba right[2] = {At(cx + 24, cy), At(cx + 30, cy)};
        const bool shadowLeft = Brightness(left[1]) < Brightness(right[1]);
        const Rgba* shaded = shadowLeft ? left : right;
        const int litBrightness = Brightness(shadowLeft ? right[1] : left[1]);
        if (q == RenderQuality::Low) {
            EXPECT_NEAR(Brightness(shaded[1]), litBrightness, 3);
        } else {
            // Dark right up to the foot (no gap under the caster) and across the strip.
            EXPECT_LT(Brightness(shaded[0]), litBrightness * 0.6);
            EXPECT_LT(Brightness(shaded[1]), litBrightness * 0.6);
        }
        // The lit side and the far ground are exactly as without the block: no acne.
        EXPECT_EQ(litBrightness, Brightness(shadowLeft ? openRight : openLeft));
        EXPECT_EQ(Brightness(At(cx + 60, cy)), Brightness(openFar[0]));
        EXPECT_EQ(Brightness(At(cx - 60, cy)), Brightness(openFar[1]));
        EXPECT_EQ(Brightness(At(8, 8)), Brightness(openFar[2]));
    }
}

TEST_F(QualityRender, TheSkyDeepensUpwardsFromTheBackgroundAtTheHorizon) {
    camera->GetTransform().Position({0, 2, 0});
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium}) {
        SCOPED_TRACE(static_cast<int>(q));
        RenderAt(q);
        const Rgba horizon = At(kWidth / 2, kHeight / 2), top = At(kWidth / 2, kHeight - 2);
        EXPECT_TRUE(Near(horizon, kSky, 6));
        if (q == RenderQuality::Low) {
            EXPECT_TRUE(Near(top, kSky, 2));
        } else {
            // The top edge looks 30 degrees up: sqrt(sin 30) of the way to the zenith.
            const Color zenith = gfx::SceneDrawer::ZenithOf(kSky);
            const float t = std::sqrt(0.5f);
            const Color expected{kSky.r + (zenith.r - kSky.r) * t, kSky.g + (zenith.g - kSky.g) * t,
                                 kSky.b + (zenith.b - kSky.b) * t, 1};
            EXPECT_TRUE(Near(top, expected, 6));
            EXPECT_LT(Brightness(top), Brightness(horizon) - 60);
        }
    }
}

TEST_F(QualityRender, FarThingsFadeIntoTheSkyColourBeforeTheFarClip) {
    // A red wall at 95% of the far clip fills the middle of the view.
    renderer->SetSun({0, 0, -1}, 0.4f);
    Add(PrimitiveType::Box, {0, 0, 95}, {60, 60, 1}, {0.8f, 0.1f, 0.1f, 1});
    RenderAt(RenderQuality::Low);
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), {0.8f, 0.1f, 0.1f, 1}, 3));
    RenderAt(RenderQuality::Medium);
    EXPECT_TRUE(Near(At(kWidth / 2, kHeight / 2), kSky, 10));
}

TEST_F(QualityRender, OnlyHighSmoothsTheEdgesOfTheView) {
    // A face turned to the camera, tilted 30 degrees, lit evenly from the side.
    renderer->SetSun({1, 1, -0.3f}, 0.4f);
    SceneObject* card = Add(PrimitiveType::Box, {0, 0, 6}, {3, 3, 0.1f}, {0.9f, 0.2f, 0.1f, 1});
    card->GetTransform().Rotation(Quaternion::Euler(0, 0, 30));
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
        SCOPED_TRACE(static_cast<int>(q));
        card->SetActive(false);
        RenderAt(q);
        const std::vector<uint8_t> sky = pixels;
        card->SetActive(true);
        RenderAt(q);
        const Rgba face = At(kWidth / 2, kHeight / 2);
        auto same = [](Rgba a, Rgba b) {
            return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
        };
        // Pixels that are neither the sky behind nor the face: the blended edge.
        int between = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const Rgba p{pixels[i], pixels[i + 1], pixels[i + 2], 255};
            const Rgba behind{sky[i], sky[i + 1], sky[i + 2], 255};
            if (!same(p, face) && !same(p, behind)) ++between;
        }
        if (q == RenderQuality::High)
            EXPECT_GT(between, 100);
        else
            EXPECT_EQ(between, 0);
    }
}
