#pragma once
// A world with input installed, a known screen and helpers that build UI trees in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"

namespace uitest {
class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Device::ScreenSize(1920, 1080);
        input = std::make_shared<platform::ScriptedInput>();
        platform::InstallInput(world, input);
    }
    void TearDown() override {
        platform::UIEvents::Reset();
        platform::Input::Reset();
    }

    platform::SceneObject* AddCanvas(const std::string& name, int sortingOrder = 0) {
        platform::SceneObject* o = world.CreateObject(name);
        o->AddComponent<platform::Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // An element at `pos` (lower-left corner, canvas units) of `size`, anchored at the
    // parent's lower-left corner.
    template <class... C>
    platform::SceneObject* AddElement(platform::SceneObject* parent, const std::string& name,
                                      platform::Vector2 pos, platform::Vector2 size) {
        platform::SceneObject* o = world.CreateObject(name, parent);
        auto* rect = o->AddComponent<platform::UIRect>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = size;
        rect->anchoredPosition = pos;
        (o->AddComponent<C>(), ...);
        return o;
    }

    platform::World world;
    std::shared_ptr<platform::ScriptedInput> input;
};

}  // namespace uitest
