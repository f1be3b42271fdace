// The selection screens' paints, cloth patterns and skin tones: each one a packaged picture
// of its own, none the checker test picture, so every slider step shows a change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/CharacterSelectHandler.h"
#include "frontend/VehicleSelectHandler.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLibrary.h"

namespace {

using Textures = std::vector<std::shared_ptr<platform::Texture>>;

void ExpectRealAndDistinct(const Textures& textures, size_t expected, const char* what) {
    std::string error;
    const auto checker = platform::Texture::LoadFile(
        platform::PackageRoot() / "assets/textures/checker.png", &error);
    ASSERT_TRUE(checker) << error;
    ASSERT_EQ(textures.size(), expected) << what;
    for (size_t i = 0; i < textures.size(); ++i) {
        ASSERT_TRUE(textures[i]) << what << " " << i << " did not load";
        EXPECT_NE(textures[i]->Pixels(), checker->Pixels()) << what << " " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(textures[i]->Pixels(), textures[j]->Pixels())
                << what << " " << i << " looks like " << j;
    }
}

// Every texture of every entry of `list`, in order.
template <class Entry>
Textures Gather(const std::vector<Entry>& list, Textures Entry::*textures) {
    Textures all;
    for (const Entry& entry : list)
        all.insert(all.end(), (entry.*textures).begin(), (entry.*textures).end());
    return all;
}

TEST(SelectionTexturesTest, EveryPatternToneAndPaintIsItsOwnPicture) {
    platform::SceneLibrary library(platform::PackageRoot());
    platform::World world;
    world.SetSceneSource(&library);

    ASSERT_TRUE(world.LoadSceneNow("CharacterSelection"));
    ASSERT_NE(CharacterSelectHandler::Instance.Get(), nullptr);
    ExpectRealAndDistinct(
        Gather(CharacterSelectHandler::Instance->CharacterSkins, &Skin::SkinTextures), 12,
        "pattern and tone");  // 4 patterns x 3 tones

    ASSERT_TRUE(world.LoadSceneNow("VehicleSelection"));
    ASSERT_NE(VehicleSelectHandler::Instance.Get(), nullptr);
    ExpectRealAndDistinct(
        Gather(VehicleSelectHandler::Instance->Tractors, &Vehicle::VehicleTextures), 12,
        "tractor paint");  // 4 tractors x 3 paints
}

}  // namespace
