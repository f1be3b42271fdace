#pragma once
// Presses by object for tests, through the screen as a finger presses, as gtest assertion
// results: a press that does not land says what covers the object.

#include <gtest/gtest.h>

#include "platform/ui/UIEvents.h"
#include "tests/platform/Presses.h"

namespace presses {

inline ::testing::AssertionResult Landed(const platform::PressResult& result,
                                         const platform::SceneObject& object) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Describe(object.Path());
}

inline ::testing::AssertionResult Click(platform::SceneObject& object) {
    return Landed(platform::UIEvents::Click(object), object);
}
inline ::testing::AssertionResult Press(platform::SceneObject& object) {
    return Landed(platform::UIEvents::Press(object), object);
}
inline ::testing::AssertionResult Release(platform::SceneObject& object) {
    return Landed(platform::UIEvents::Release(object), object);
}
inline ::testing::AssertionResult Drag(platform::SceneObject& object, platform::Vector2 delta) {
    return Landed(platform::UIEvents::Drag(object, delta), object);
}

}  // namespace presses
