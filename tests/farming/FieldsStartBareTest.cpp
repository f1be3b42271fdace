// The packaged levels' sowing fields: no plot shows its crop before the tool has passed over
// it, from the level's first frame on, so nothing pops away when the work starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "farming/CropsBatches.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

void Gather(platform::SceneObject& o, std::vector<CropsBatches*>& out) {
    if (auto* field = o.GetComponent<CropsBatches>()) out.push_back(field);
    for (size_t i = 0; i < o.ChildCount(); ++i) Gather(*o.Child(i), out);
}

TEST(FieldsStartBareTest, NoCropShowsBeforeItsPlotIsWorked) {
    int fields = 0;
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        coretest::ResetProcessState();
        platform::World world;
        platform::InstallPhysics(world);
        platform::InstallInput(world);
        platform::SceneLibrary library(platform::PackageRoot());
        world.SetSceneSource(&library);
        StaticVariables::CurrentLevel(level);
        ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
        for (int i = 0; i < 90; ++i) world.Step(coretest::kFrame);  // past the start fade

        platform::SceneObject* levels = world.Find("Levels");
        ASSERT_NE(levels, nullptr);
        std::vector<CropsBatches*> found;
        Gather(*levels, found);
        fields += static_cast<int>(found.size());
        for (const CropsBatches* field : found)
            for (const auto& plot : field->Batches) {
                ASSERT_TRUE(plot);
                const auto* crop = plot->GetComponent<platform::MeshRenderer>();
                ASSERT_NE(crop, nullptr) << plot->Path();
                EXPECT_FALSE(crop->IsEnabled()) << plot->Path() << " shows its crop";
            }
    }
    EXPECT_GT(fields, 0);  // the sowing level at least
    coretest::ResetProcessState();
}

}  // namespace
