// Control switching: placing each kind of controller's body, showing and hiding the farmer
// and the shared vehicle, and the steering picker's highlight and stored scheme.

#include <gtest/gtest.h>

#include "core/StaticVariables.h"
#include "gameplay/ControlHandler.h"
#include "gameplay/Controller.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "tests/gameplay/CoreSceneKit.h"

using coretest::CoreScene;
using Halvo::Tillbrook::Core::ControllerType;

namespace {

platform::Vector3 PositionOf(const platform::SceneObject* o) {
    return o->GetTransform().Position();
}

// Each call builds a fresh one-pixel texture and sprite. The picker test compares the sprites
// themselves and never reads the pixels, so the shade only sets the two apart for a person looking
// at them.
std::shared_ptr<platform::Sprite> OnePixelSprite(uint8_t shade) {
    return platform::Sprite::FromTexture(
        platform::Texture::FromRgba(1, 1, {shade, shade, shade, 255}));
}

}  // namespace

// Each row places a controller on the same spot and then asks which of the three bodies ended up
// there. A car moves its own vehicle when the custom flag is set and the shared tractor otherwise,
// third person moves the farmer, and a horse moves none of them, flag or not.
TEST(ControllerTest, SetControllerPositionPlacesTheControllersBody) {
    struct Case {
        ControllerType type;
        bool custom;
        bool farmerMoves, sharedMoves, customMoves;
    };
    const Case cases[] = {
        {ControllerType::Car, true, false, false, true},
        {ControllerType::Car, false, false, true, false},
        {ControllerType::ThirdPerson, false, true, false, false},
        {ControllerType::Horse, false, false, false, false},
        {ControllerType::Horse, true, false, false, false},
    };
    // The target lies away from the origin, so a body that was left alone fails the distance check
    // instead of passing by chance.
    const platform::Vector3 target{5.0f, 0.0f, -8.0f};
    for (const Case& c : cases) {
        // A new scene for each row keeps a body moved by one case from counting in the next.
        CoreScene scene;
        platform::SceneObject* tractor = scene.Object("Tractor");
        platform::SceneObject* own = scene.Object("OwnVehicle");
        // The shared vehicle is reached through the manager, not through the controller, so it has
        // to be set here before the scene wakes.
        scene.manager->Vehicle = tractor;
        auto* controller = scene.Object("Controller")->AddComponent<Controller>();
        controller->ControllerType = c.type;
        controller->CustomVehicle = c.custom;
        controller->CustomVehicleModel = own;
        platform::SceneObject* spot = scene.Object("Spot");
        spot->GetTransform().Position(target);
        spot->GetTransform().EulerAngles({0.0f, 45.0f, 0.0f});
        scene.Wake();

        controller->SetControllerPosition(&spot->GetTransform());
        const auto moved = [&](platform::SceneObject* o) {
            return platform::Vector3::Distance(PositionOf(o), target) < 1e-4f;
        };
        // A scoped enum does not stream by itself, so the failure message prints its number,
        // followed by the custom flag.
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(moved(scene.manager->MainPlayer.Get()), c.farmerMoves) << type << c.custom;
        EXPECT_EQ(moved(tractor), c.sharedMoves) << type << c.custom;
        EXPECT_EQ(moved(own), c.customMoves) << type << c.custom;
        // The last vehicle position is recorded for the shared vehicle alone, so it stays null for
        // the custom car, the farmer and the horse.
        EXPECT_EQ(scene.manager->LastVehiclePOS.Get() != nullptr, c.sharedMoves);
        EXPECT_TRUE(tractor->ActiveSelf());
        EXPECT_TRUE(own->ActiveSelf());
        if (c.customMoves) {
            EXPECT_NEAR(own->GetTransform().EulerAngles().y, 45.0f, 1e-3f);
        }
    }
}

// Both objects start active, so hiding comes first; otherwise the calls that show them would prove
// nothing.
TEST(ControllerTest, TogglesShowAndHideTheFarmerAndTheSharedVehicle) {
    CoreScene scene;
    platform::SceneObject* tractor = scene.Object("Tractor");
    scene.manager->Vehicle = tractor;
    auto* controller = scene.Object("Controller")->AddComponent<Controller>();
    scene.Wake();
    controller->TogglePlayer(false);
    controller->ToggleVehicle(false);
    EXPECT_FALSE(scene.manager->MainPlayer->ActiveSelf());
    EXPECT_FALSE(tractor->ActiveSelf());
    controller->TogglePlayer(true);
    controller->ToggleVehicle(true);
    EXPECT_TRUE(scene.manager->MainPlayer->ActiveSelf());
    EXPECT_TRUE(tractor->ActiveSelf());
}

TEST(ControllerTest, SteeringPickerHighlightsTheStoredScheme) {
    CoreScene scene;
    platform::SceneObject* pickerObject = scene.Object("Picker");
    // Inactive before the component is added, so the picker is not enabled by Wake() but only when
    // it is opened below, after the scheme has been stored.
    pickerObject->SetActive(false);
    auto* picker = pickerObject->AddComponent<ControlHandler>();
    picker->ControlOn = OnePixelSprite(255);
    picker->ControlOff = OnePixelSprite(40);
    std::vector<platform::Image*> buttons;
    for (int i = 0; i < 4; ++i) {
        buttons.push_back(scene.Object("Scheme" + std::to_string(i), pickerObject)
                              ->AddComponent<platform::Image>());
        // The position in this list is the scheme number: button 2 must light up for stored scheme
        // 2.
        picker->ControlBtns.push_back(buttons.back());
    }
    scene.Wake();
    StaticVariables::Control(2);

    pickerObject->SetActive(true);  // opening the picker
    EXPECT_EQ(ControlHandler::Instance.Get(), picker);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[static_cast<size_t>(i)]->GetSprite(),
                  i == 2 ? picker->ControlOn : picker->ControlOff)
            << i;

    // One call has to do three things: store the scheme, pass it to the vehicle settings and move
    // the highlight from button 2 to button 1.
    picker->ChangeControl(1);
    EXPECT_EQ(StaticVariables::Control(), 1);
    EXPECT_EQ(platform::kits::VehicleSettings::MobileController(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[static_cast<size_t>(i)]->GetSprite(),
                  i == 1 ? picker->ControlOn : picker->ControlOff)
            << i;

    // The next gameplay scene applies the stored scheme at game start.
    platform::kits::VehicleSettings::Reset();
    // With the vehicle settings just reset, the value 1 has to come back from the stored scheme.
    scene.manager->StartGame();
    EXPECT_EQ(platform::kits::VehicleSettings::MobileController(), 1);
}
