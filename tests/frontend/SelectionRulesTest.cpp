// The three selection screens built in code, with none of the overlays a launch leaves (no
// sound player, top bar, analytics, ads manager or loading overlay): every button still does
// its own part; lists shorter than the scene's bindings and slider values past the textures
// change nothing; the tractor bars fill on from where they stand.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "frontend/CharacterSelectHandler.h"
#include "frontend/LevelSelectHandler.h"
#include "frontend/VehicleSelectHandler.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/CoreSceneKit.h"

using platform::SceneObject;

namespace {

// Length of one frame in seconds; the bar test counts on it, since 30 frames of it make half a
// second.
constexpr double kFrame = 1.0 / 60.0;

// Each test builds its screens while scope_ is open, calls Wake to close the build and run the
// first frame, then calls the handlers' methods directly. Results are read from the handlers' own
// fields, the values in StaticVariables and the name of the active scene.
class SelectionRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::ResetProcessState();
        // The Instance handles are static and outlive a test's world, so they are cleared before a
        // new screen is built.
        LevelSelectHandler::Instance.Reset();
        CharacterSelectHandler::Instance.Reset();
        VehicleSelectHandler::Instance.Reset();
        // Empty builders are enough: the tests only read the name of the scene a screen moved to,
        // never its contents.
        for (const char* name :
             {"MainMenu", "LevelSelection", "CharacterSelection", "VehicleSelection", "Gameplay"})
            scenes_.scenes[name] = [](platform::World&) {};
        world_.SetSceneSource(&scenes_);
        // Opened last and left open past SetUp, so the test body can still add objects; Wake
        // closes it.
        scope_.emplace(world_);
    }
    void TearDown() override {
        // Closes the build for a test that ended before Wake; after Wake the optional is already
        // empty and this does nothing.
        scope_.reset();
        coretest::ResetProcessState();
    }

    // Ends the build and runs the screen's first frame.
    void Wake() {
        scope_.reset();
        world_.Step(kFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world_.Step(kFrame);
    }
    SceneObject* Object(std::string name) { return world_.CreateObject(std::move(name)); }
    template <class T>
    T* Add(std::string name) {
        return Object(std::move(name))->AddComponent<T>();
    }
    // An empty handle counts as not shown, so EXPECT_FALSE(Shows(x)) also passes for an object
    // that was never bound.
    static bool Shows(const platform::Handle<SceneObject>& o) {
        return o && o->ActiveInHierarchy();
    }

    // Call before Wake, while the build is open. Object names and texts count from 1 but Levels
    // counts from 0, so "Level1" belongs to Levels[0]. LevelNum is left blank for the screen to
    // fill.
    LevelSelectHandler* LevelScreen(int cards) {
        auto* screen = Add<LevelSelectHandler>("LevelSelectHandler");
        screen->NextBtn = Object("NextBtn");
        for (int i = 0; i < cards; ++i) {
            const std::string n = std::to_string(i + 1);
            Level card;
            card.LevelBtn = Add<platform::Button>("Level" + n);
            card.LevelNum = Add<platform::Text>("Num" + n);
            card.LevelText = Add<platform::Text>("Text" + n);
            card.LevelDescription = "LEVEL TEXT " + n;
            card.Lock = Object("Lock" + n);
            card.Glow = Object("Glow" + n);
            card.WatchAdBtn = Object("WatchAd" + n);
            screen->Levels.push_back(card);
        }
        return screen;
    }

    // Whatever the number of characters, there is one pattern with a single texture, so the slider
    // can be moved past the pictures.
    CharacterSelectHandler* CharacterScreen(int characters) {
        auto* screen = Add<CharacterSelectHandler>("CharacterSelectHandler");
        screen->SelectBtn = Object("SelectBtn");
        screen->BuyBtn = Object("BuyBtn");
        screen->WatchVideoBtn = Object("WatchVideoBtn");
        screen->PriceText = Add<platform::Text>("PriceText");
        screen->WatchVideoText = Add<platform::Text>("WatchVideoText");
        screen->CharacterMaterial = platform::Material::Create();
        Skin skin;
        skin.SkinTextures.push_back(platform::Texture::Filled(1, 1, 9, 9, 9));
        screen->CharacterSkins.push_back(skin);
        auto* cloth = Add<platform::Slider>("ClothSlider");
        // The range has room for the 3 that the short-list test sets, although only one texture
        // exists.
        cloth->maxValue = 4;
        cloth->wholeNumbers = true;
        screen->ClothSlider = cloth;
        for (int i = 0; i < characters; ++i) {
            Character c;
            // Prices rise by index: character 0 costs 100, character 1 costs 200.
            c.Price = 100 * (i + 1);
            c.VideosCount = 2;
            c.Model = Object("Model" + std::to_string(i));
            screen->Characters.push_back(c);
        }
        return screen;
    }

    // Each tractor gets `variants` paints. With 0 tractors the list stays empty, but the bar,
    // buttons and slider are still bound.
    VehicleSelectHandler* VehicleScreen(int tractors, int variants) {
        auto* screen = Add<VehicleSelectHandler>("VehicleSelectHandler");
        screen->VehicleMaterial = platform::Material::Create();
        screen->HorsePowerBar = Add<platform::Image>("HorsePowerBar");
        screen->PrevBtn = Object("PrevBtn");
        screen->NextBtn = Object("NextBtn");
        screen->SelectBtn = Object("SelectBtn");
        screen->BuyBtn = Object("BuyBtn");
        screen->WatchAdBtn = Object("WatchAdBtn");
        screen->PriceText = Add<platform::Text>("PriceText");
        screen->WatchAdText = Add<platform::Text>("WatchAdText");
        auto* rims = Add<platform::Slider>("RimSlider");
        rims->maxValue = 4;
        rims->wholeNumbers = true;
        screen->RimSlider = rims;
        for (int i = 0; i < tractors; ++i) {
            Vehicle v;
            // Tractor 0 gets 20 and tractor 1 gets 60, far enough apart for the bar test to tell a
            // fill from 0.2 from a fill that begins again at 0.
            v.HorsePower = 20.0f + 40.0f * static_cast<float>(i);
            v.Price = 500 * (i + 1);
            // The tractor and variant indices go into the colour, so tractor 1 with variant 2 is
            // filled with 1, 2, 0 and shares its picture with no other.
            for (int k = 0; k < variants; ++k)
                v.VehicleTextures.push_back(platform::Texture::Filled(1, 1, static_cast<uint8_t>(i),
                                                                      static_cast<uint8_t>(k), 0));
            screen->Tractors.push_back(v);
        }
        return screen;
    }

    platform::World world_;
    coretest::CodeScenes scenes_;
    coretest::ScopedDataFolder data_;
    // Declared after world_, so it is destroyed before the world it was built on. It is optional
    // because Wake has to end it in the middle of a test.
    std::optional<platform::World::BuildScope> scope_;
};

}  // namespace

TEST_F(SelectionRulesTest, LevelScreenAloneStoresTheLevelAndMovesOnButOpensNothingForAnAd) {
    LevelSelectHandler* screen = LevelScreen(3);
    Wake();
    // The next checks depend on this: with one level open, card 0 can be pressed and card 1, the
    // next in line, offers the ad.
    ASSERT_EQ(StaticVariables::UnlockedLevels(), 1);
    EXPECT_TRUE(screen->Levels[0].LevelBtn->Interactable());
    EXPECT_TRUE(Shows(screen->Levels[1].WatchAdBtn));
    // Index 2 reads "LEVEL 3", written by the screen itself.
    EXPECT_EQ(screen->Levels[2].LevelNum->GetText(), "LEVEL 3");
    EXPECT_TRUE(Shows(screen->NextBtn));

    // Without a top bar there is nobody to ask: the watch-ad button does nothing.
    screen->WatchAdUnlock();
    Frames(3);
    EXPECT_EQ(StaticVariables::UnlockedLevels(), 1);

    // Without analytics or an ads manager the choice is still stored and the screen moves on.
    screen->LevelClick(2);
    screen->LevelNext();
    // The scene change gets a frame to take effect before the active name is read.
    Frames(1);
    EXPECT_EQ(StaticVariables::CurrentLevel(), 2);
    EXPECT_EQ(world_.ActiveSceneName(), "CharacterSelection");
}

TEST_F(SelectionRulesTest, CharacterScreenAloneBuysWithCoinsAndConfirms) {
    CharacterSelectHandler* screen = CharacterScreen(2);
    Wake();
    EXPECT_TRUE(Shows(screen->SelectBtn));
    EXPECT_TRUE(Shows(screen->Characters[0].Model));

    screen->NextBtnClick();
    EXPECT_EQ(screen->CurrentPlayer(), 1);
    EXPECT_TRUE(Shows(screen->BuyBtn));
    // Character 1 costs 100 * (1 + 1) = 200, and its VideosCount of 2 appears in the ad text.
    EXPECT_EQ(screen->PriceText->GetText(), "200");
    EXPECT_EQ(screen->WatchVideoText->GetText(), "WATCH 2 ADS\nTO UNLOCK");

    // No ads manager: the watch-ads button asks for nothing and counts nothing.
    screen->ShowAd();
    Frames(3);
    EXPECT_EQ(screen->WatchedVideos(), 0);

    // No top bar: the purchase still pays and opens; there is just no message.
    StaticVariables::TotalCoins(200);
    // The balance is exactly the price, so this tries the boundary: 200 - 200 must go through and
    // leave 0.
    screen->BuyPlayer();
    EXPECT_TRUE(StaticVariables::PlayerUnlocked(1));
    EXPECT_EQ(StaticVariables::TotalCoins(), 0);
    // The buttons have to change with the purchase itself; nothing else is called and no frame
    // runs in between.
    EXPECT_TRUE(Shows(screen->SelectBtn));
    EXPECT_FALSE(Shows(screen->BuyBtn));

    // Browsing moved only the screen's own CurrentPlayer as far as checked above; the stored
    // choice is read after this confirmation.
    screen->SelectBtnClick();
    Frames(1);
    EXPECT_EQ(StaticVariables::CurrentPlayer(), 1);
    EXPECT_EQ(world_.ActiveSceneName(), "VehicleSelection");
}

TEST_F(SelectionRulesTest, VehicleScreenAloneBuysButConfirmStaysWithoutTheOverlay) {
    VehicleSelectHandler* screen = VehicleScreen(2, 3);
    Wake();
    // Compares the shared pointers, so it must be the very texture from the list and not one that
    // looks alike.
    EXPECT_EQ(screen->VehicleMaterial->MainTexture(), screen->Tractors[0].VehicleTextures[0]);
    screen->NextBtnClick();
    ASSERT_EQ(screen->CurrentVehicle(), 1);
    StaticVariables::TotalCoins(1000);
    // Tractor 1 costs 500 * 2 = 1000, again the whole balance.
    screen->BuyVehicle();
    EXPECT_TRUE(StaticVariables::VehicleUnlocked(1));
    EXPECT_EQ(StaticVariables::TotalCoins(), 0);
    EXPECT_TRUE(Shows(screen->SelectBtn));

    screen->SelectVehicle();
    Frames(2);
    // The world was built in code and has loaded no scene, so the name is still empty; a confirm
    // that went through would have set it.
    EXPECT_EQ(world_.ActiveSceneName(), "");
    EXPECT_NE(VehicleSelectHandler::Instance.Get(), nullptr);
}

// The scene binds buttons and sliders by index and value; a list shorter than that, or none,
// leaves the screen as it was instead of reading past it.
class SelectionShortListTest : public SelectionRulesTest,
                               public ::testing::WithParamInterface<int> {};

TEST_P(SelectionShortListTest, IndicesAndSliderValuesPastTheListsChangeNothing) {
    // 0 gives empty lists; 1 gives a single entry, where next and previous have nowhere to go.
    const int items = GetParam();
    LevelSelectHandler* levels = LevelScreen(items);
    CharacterSelectHandler* characters = CharacterScreen(items);
    VehicleSelectHandler* tractors = VehicleScreen(items, 1);
    Wake();

    // Index 5 lies past the list for both parameters. Most of these calls return nothing to check,
    // so a read past the end would show as a crash or as a moved selection below.
    levels->LevelClick(5);
    characters->CharacterSelect(5);
    characters->NextBtnClick();
    characters->PrevBtnClick();
    characters->BuyPlayer();
    characters->ShowAd();
    tractors->VehicleSelect(5);
    tractors->NextBtnClick();
    tractors->PrevBtnClick();
    tractors->BuyVehicle();
    tractors->ShowAd();
    Frames(2);
    // The selection is 0 for an empty list too, so 0 alone does not mean that an entry exists.
    EXPECT_EQ(characters->CurrentPlayer(), 0);
    EXPECT_EQ(tractors->CurrentVehicle(), 0);

    // A cloth pattern or paint variant past the textures keeps what the material shows.
    const auto dress = characters->CharacterMaterial->MainTexture();
    characters->ClothSlider->Value(3);
    // The fixture connects no listener to the slider, so the method is called by hand after the
    // value is set.
    characters->SelectTexture();
    // The number follows the slider to 3 even though no such texture exists; only the picture is
    // kept. Code that uses CurrentSkin as an index has to check the range first.
    EXPECT_EQ(characters->CurrentSkin(), 3);
    EXPECT_EQ(characters->CharacterMaterial->MainTexture(), dress);
    // With no tractors there is no paint to apply, so the test compares before and after rather
    // than with a given texture.
    const auto paint = tractors->VehicleMaterial->MainTexture();
    tractors->RimSlider->Value(3);
    tractors->SetRims();
    EXPECT_EQ(tractors->CurrentTone(), 3);
    EXPECT_EQ(tractors->VehicleMaterial->MainTexture(), paint);
}

INSTANTIATE_TEST_SUITE_P(Selection, SelectionShortListTest, ::testing::Values(0, 1));

TEST_F(SelectionRulesTest, TractorBarsFillOnFromWhereTheyStand) {
    VehicleSelectHandler* screen = VehicleScreen(2, 1);
    Wake();
    Frames(70);  // the first tractor's fill, started on the first frame, is done
    // HorsePower over 100 is the bar's share: 20 gives 0.2 and 60 gives 0.6.
    const float first = screen->Tractors[0].HorsePower / 100;
    const float second = screen->Tractors[1].HorsePower / 100;
    // The halfway check below is only meaningful if the bar really starts from here.
    ASSERT_FLOAT_EQ(screen->HorsePowerBar->FillAmount(), first);
    screen->NextBtnClick();
    Frames(30);  // half of the one-second fill
    // Halfway from 0.2 to 0.6 is 0.4; a fill that started again from 0 would stand at 0.3 and
    // fail. One frame moves the bar by about 0.007, so the tolerance allows roughly three frames.
    EXPECT_NEAR(screen->HorsePowerBar->FillAmount(), (first + second) / 2, 0.02f);
    // 70 frames since the click, past the full second, so the bar must have stopped on the target
    // itself.
    Frames(40);
    EXPECT_FLOAT_EQ(screen->HorsePowerBar->FillAmount(), second);
}
