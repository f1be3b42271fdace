// A number too large for a double is refused by the JSON reader with its own exception
// kind, not a parse error: every reader of outside JSON must turn it into its one-line error.
#include <gtest/gtest.h>

#include <string>

#include "platform/animation/AnimatorController.h"
#include "platform/input/InputTimeline.h"
#include "platform/render/Material.h"

TEST(JsonNumberRange, OversizedNumbersAreErrorsNotCrashes) {
    const std::string huge = "1e999999";
    std::string error;

    EXPECT_FALSE(platform::InputTimeline::Parse("[{\"t\": " + huge + ", \"back\": true}]",
                                                "play.json", &error));
    EXPECT_EQ(error, "play.json: json: a number is out of range");

    error.clear();
    EXPECT_EQ(platform::AnimatorController::Parse("{\"speed\": " + huge + "}", error), nullptr);
    EXPECT_EQ(error.rfind("json: ", 0), 0u) << error;

    error.clear();
    EXPECT_EQ(platform::Material::Parse("{\"color\": [" + huge + ", 0, 0, 1]}", ".", error),
              nullptr);
    EXPECT_EQ(error.rfind("json: ", 0), 0u) << error;
}
