// Baked navigation tiles: a mesh put together from the baked file answers as the one built
// from its colliders, a changed collider's tiles are built again, and a damaged file is no
// cache at all.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavTileCache.h"
#include "platform/physics/BoxCollider.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void AddBox(World& world, Vector3 position, Vector3 size, bool walkable) {
    SceneObject* o = world.CreateObject(walkable ? "Field" : "Wall");
    o->GetTransform().Position(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->walkable = walkable;
}

// A 60 x 60 field (several tiles) with a wall across it, the wall at `wallX`.
std::vector<Vector3> PathAcross(float wallX) {
    World world;
    InstallNavigation(world);
    AddBox(world, {0, -0.5f, 0}, {60, 1, 60}, true);
    AddBox(world, {wallX, 1, 0}, {4, 2, 20}, false);
    NavMeshPath path;
    if (!NavMesh::CalculatePath({-20, 0, 0}, {20, 0, 0}, NavMesh::AllAreas, path)) return {};
    const auto corners = path.Corners();
    return {corners.begin(), corners.end()};
}

class NavTileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = fs::temp_directory_path() /
               ("tillbrook-navcache-" + std::to_string(::getpid()) + ".cache");
    }
    void TearDown() override {
        navcache::Record(false);
        navcache::UseFile({});
        fs::remove(file);
    }
    // Builds the mesh with the wall at `wallX` while recording, and bakes it.
    std::vector<Vector3> Bake(float wallX) {
        navcache::Record(true);
        auto built = PathAcross(wallX);
        navcache::Record(false);
        std::string error;
        EXPECT_TRUE(navcache::Write(file, &error)) << error;
        navcache::UseFile(file);
        return built;
    }
    fs::path file;
};

TEST_F(NavTileCacheTest, BakedTilesAnswerAsBuiltOnes) {
    const std::vector<Vector3> built = Bake(0);
    ASSERT_GE(built.size(), 3u);
    const int hits = navcache::Hits(), misses = navcache::Misses();
    EXPECT_EQ(PathAcross(0), built);
    EXPECT_GT(navcache::Hits(), hits);
    EXPECT_EQ(navcache::Misses(), misses);  // every tile came from the file
}

TEST_F(NavTileCacheTest, TilesWhoseInputChangedAreBuiltAgain) {
    Bake(0);
    const int misses = navcache::Misses();
    navcache::UseFile(fs::temp_directory_path() / "tillbrook-navcache-none.cache");
    const std::vector<Vector3> fresh = PathAcross(8);
    navcache::UseFile(file);
    const int freshMisses = navcache::Misses() - misses;
    EXPECT_EQ(PathAcross(8), fresh);
    const int changed = navcache::Misses() - misses - freshMisses;
    EXPECT_GT(changed, 0);            // the wall's tiles moved
    EXPECT_LT(changed, freshMisses);  // the rest of the field was baked
}

TEST_F(NavTileCacheTest, ADamagedFileIsNoCache) {
    const std::vector<Vector3> built = Bake(0);
    const auto size = fs::file_size(file);
    struct Case {
        const char* what;
        uintmax_t keep;  // bytes kept of the file
        bool scramble;   // the format mark overwritten
    };
    const Case cases[] = {{"cut in its index", 20, false},
                          {"cut in its tiles", size - 10, false},
                          {"another format", size, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bake(0);
        fs::resize_file(file, c.keep);
        if (c.scramble) {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.write("NOTACACH", 8);
        }
        navcache::UseFile(file);
        const int misses = navcache::Misses();
        EXPECT_EQ(PathAcross(0), built);
        EXPECT_GT(navcache::Misses(), misses);
    }
}

}  // namespace
}  // namespace platform
