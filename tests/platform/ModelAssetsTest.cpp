// The packaged models: every mesh under assets/meshes/ parses into a small set of parts with
// sane bounds; the models stand on the ground facing +Z at the size of what they show; the
// four tractors differ, carry big rear and small front wheels and take the paint; the
// set-piece templates check clean; drawn offscreen, every model
// fills a fair share of a camera framing it, a painted tractor shows its paint and the cow its
// spots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneValidator.h"
#include "tests/platform/gfx/GfxTestKit.h"

namespace platform {
namespace {

// The root from which mesh paths and the template validator both start, fixed by the build through
// a macro.
const std::filesystem::path kPackage = TILLBROOK_SOURCE_DIR;

// Looks only in the folder itself, not in folders below it. The order of directory_iterator is
// unspecified, so the list is sorted to make runs and their failure messages repeatable.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Loads by bare name, without folder or extension. ASSERT macros cannot be used in a function that
// returns a value, so a failed load is recorded with the parser's message and the null pointer
// goes back to the caller.
std::shared_ptr<Mesh> LoadModel(const std::string& name) {
    std::string error;
    auto mesh = Mesh::LoadFile(kPackage / "assets" / "meshes" / (name + ".json"), error);
    EXPECT_TRUE(mesh) << name << ": " << error;
    return mesh;
}

// Tested before sizes are compared, because std::max and std::min can pass over a NaN: every
// comparison with NaN is false, so the other value may win and hide it.
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(ModelAssets, EveryMeshParsesIntoAFewPartsWithSaneBounds) {
    const auto files = JsonFiles(kPackage / "assets" / "meshes");
    // Without a minimum count, an empty folder would let the loop below pass with nothing checked.
    ASSERT_GE(files.size(), 30u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::string error;
        auto mesh = Mesh::LoadFile(file, error);
        ASSERT_TRUE(mesh) << error;
        ASSERT_GE(mesh->Parts().size(), 1u);
        EXPECT_LE(mesh->Parts().size(), 40u) << "a model stays small";
        for (const MeshPart& part : mesh->Parts()) {
            EXPECT_TRUE(Finite(part.position) && Finite(part.scale));
            // The absolute value lets a part be mirrored by a negative scale, while a scale of 0
            // on any axis, which would flatten it, fails.
            EXPECT_GT(std::min({std::fabs(part.scale.x), std::fabs(part.scale.y),
                                std::fabs(part.scale.z)}),
                      0.0f);
            EXPECT_EQ(part.color.a, 1.0f) << "models are opaque";
        }
        const MeshBounds& b = mesh->Bounds();
        ASSERT_TRUE(Finite(b.min) && Finite(b.max));
        const Vector3 size = b.Size();
        // Only the largest side is limited, so flat things such as a path still pass. The limits
        // catch a slip of units: a 3 m tractor written in centimetres would measure 300.
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.05f);
        EXPECT_LT(std::max({size.x, size.y, size.z}), 20.0f);
    }
}

// How a model sits: its height, which way its length runs, and where its lowest point is.
enum class Length { Any, AlongX, AlongZ };
// Heights are the model's full extent from lowest to highest point, in metres, and not the height
// of its top above the origin. The two differ where lowest is below 0.
struct Placement {
    const char* model;
    float minHeight, maxHeight;
    Length length;
    float lowest;  // bounds.min.y
};

// Only listed models are held to a size, so a new mesh needs a row here to be covered. The seated
// figures have their origin above their lowest point: from -0.52, a height of 1.4 to 1.7 puts the
// top of the head about 0.9 to 1.2 above it.
const Placement kPlacements[] = {
    {"Tractor1", 2.2f, 3.0f, Length::AlongZ, 0},
    {"Tractor2", 2.0f, 2.8f, Length::AlongZ, 0},
    {"Tractor3", 2.8f, 3.8f, Length::AlongZ, 0},
    {"Tractor4", 1.9f, 2.8f, Length::AlongZ, 0},
    {"Trailer", 1.2f, 1.8f, Length::AlongZ, 0},
    {"Tractor", 2.2f, 3.0f, Length::AlongZ, 0},
    {"FarmerCap", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerWoman", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerOld", 1.7f, 2.0f, Length::Any, 0},
    // The generated farmers, one of each build and headwear, standing and at the wheel.
    {"FarmerTom", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerRosa", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerAmos", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerHank", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerIvy", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerOtto", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerNell", 1.7f, 2.0f, Length::Any, 0},
    {"FarmerWren", 1.7f, 2.0f, Length::Any, 0},
    {"SeatedTom", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedRosa", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedAmos", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedHank", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedIvy", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedOtto", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedNell", 1.4f, 1.7f, Length::Any, -0.52f},
    {"SeatedWren", 1.4f, 1.7f, Length::Any, -0.52f},
    {"FarmerRiding", 1.5f, 1.8f, Length::Any, -0.66f},
    {"Farmer", 1.7f, 2.0f, Length::Any, 0},
    // The animals' bodies; their heads and tails are meshes of their own (below).
    {"Cow", 1.3f, 1.6f, Length::AlongZ, 0},
    {"Horse", 1.4f, 1.8f, Length::AlongZ, 0},
    {"Well", 2.5f, 3.2f, Length::Any, 0},
    {"Log", 0.4f, 0.6f, Length::AlongX, 0},
    {"WoodPiece", 0.4f, 0.8f, Length::Any, 0},
    {"Tree", 4.0f, 6.5f, Length::Any, 0},
    {"Oak", 4.0f, 6.5f, Length::Any, 0},
    {"Fence", 0.9f, 1.4f, Length::AlongX, 0},
    {"Barn", 7.0f, 9.0f, Length::AlongZ, 0},
    {"Farmhouse", 5.5f, 7.0f, Length::AlongX, 0},
    {"Arrow", 1.2f, 2.0f, Length::Any, 0},
    {"MilkCan", 0.7f, 1.1f, Length::Any, 0},
    {"HayBale", 1.2f, 1.6f, Length::Any, 0},
    {"HayPack", 0.7f, 1.0f, Length::AlongX, 0},
    {"Seedling", 0.2f, 0.6f, Length::Any, 0},
    {"Wheat", 0.8f, 1.3f, Length::Any, 0},
    {"Corn", 1.8f, 2.6f, Length::Any, 0},
    {"Furrow", 0.05f, 0.3f, Length::Any, 0},
    {"WellBucket", 0.25f, 0.5f, Length::Any, -0.4f},
};

// Works from the bounds alone, so it can tell a model that floats, is sunk, lies on the wrong axis
// or has the wrong size, but not one facing backwards.
TEST(ModelAssets, ModelsStandOnTheGroundAtTheSizeOfWhatTheyShow) {
    for (const Placement& c : kPlacements) {
        SCOPED_TRACE(c.model);
        auto mesh = LoadModel(c.model);
        ASSERT_TRUE(mesh);
        const MeshBounds& b = mesh->Bounds();
        const Vector3 size = b.Size();
        // 6 cm either way leaves room for small parts that dip into the ground or stop just short
        // of it.
        EXPECT_NEAR(b.min.y, c.lowest, 0.06f);
        EXPECT_GE(size.y, c.minHeight);
        EXPECT_LE(size.y, c.maxHeight);
        // Length is compared with width only, height playing no part. Rows marked Any skip this,
        // as round or nearly square models have no long side to judge.
        if (c.length == Length::AlongZ) {
            EXPECT_GT(size.z, size.x);
        } else if (c.length == Length::AlongX) {
            EXPECT_GT(size.x, size.z);
        }
        // Centred across, so a model turns about its middle.
        EXPECT_NEAR(b.Center().x, 0.0f, 0.2f * std::max(size.x, 1.0f));
    }
}

// Heads and tails are separate meshes, so the body's own bounds say too little. The test moves
// each piece to its joint, merges the bounds and judges the whole: the cow's body may be 1.3 to
// 1.6 high, but with its head on it has to reach 1.5 to 1.9.
TEST(ModelAssets, AnimalsPutTogetherAtTheirJointsStandAtTheSizeOfWhatTheyShow) {
    struct Animal {
        const char* body;
        const char* head;
        Vector3 neck;  // where the head hangs on the body, as the templates place it
        const char* tail;
        Vector3 tailRoot;
        float minHeight, maxHeight, minLength, maxLength;
    };
    // The joints are copies of the positions used in the templates. If a joint moves there, it has
    // to move here too, or the test measures an animal that is not the one in the game.
    const Animal animals[] = {
        {"Cow",
         "CowHead",
         {0, 1.25f, 0.68f},
         "CowTail",
         {0, 1.12f, -0.77f},
         1.5f,
         1.9f,
         2.1f,
         2.6f},
        {"Horse",
         "HorseHead",
         {0, 1.35f, 0.5f},
         "HorseTail",
         {0, 1.13f, -0.78f},
         1.8f,
         2.4f,
         2.1f,
         2.7f},
    };
    for (const Animal& c : animals) {
        SCOPED_TRACE(c.body);
        auto body = LoadModel(c.body);
        auto head = LoadModel(c.head);
        auto tail = LoadModel(c.tail);
        ASSERT_TRUE(body && head && tail);
        Vector3 lo = body->Bounds().min, hi = body->Bounds().max;
        // Pieces are shifted but not turned, so this measures the animal with head and tail at
        // rest.
        for (const auto& [mesh, at] : {std::pair{head, c.neck}, std::pair{tail, c.tailRoot}}) {
            const Vector3 pieceLo = mesh->Bounds().min + at, pieceHi = mesh->Bounds().max + at;
            // The box grows on each axis separately, since the head may set the top and front
            // while the tail sets only the back.
            lo = {std::min(lo.x, pieceLo.x), std::min(lo.y, pieceLo.y), std::min(lo.z, pieceLo.z)};
            hi = {std::max(hi.x, pieceHi.x), std::max(hi.y, pieceHi.y), std::max(hi.z, pieceHi.z)};
            // Each piece turns about its joint: the joint lies in or next to the piece.
            const Vector3 m = mesh->Bounds().min, x = mesh->Bounds().max;
            // Together the two checks say that the piece's origin lies inside its box widened by
            // 10 cm. A head running from z = 0.05 to 0.7 passes; one starting at 0.15 would swing
            // on an invisible arm.
            EXPECT_LE(std::max({m.x, m.y, m.z}), 0.1f);
            EXPECT_GE(std::min({x.x, x.y, x.z}), -0.1f);
        }
        // Measured over the merged box, so a tail that is too long fails as well: hung at 1.12,
        // the cow's may reach about 1.18 down before it goes through the ground.
        EXPECT_NEAR(lo.y, 0.0f, 0.06f);
        EXPECT_GE(hi.y - lo.y, c.minHeight);
        EXPECT_LE(hi.y - lo.y, c.maxHeight);
        EXPECT_GE(hi.z - lo.z, c.minLength);
        EXPECT_LE(hi.z - lo.z, c.maxLength);
    }
}

TEST(ModelAssets, FieldPlotsAndCropsCoverFiveByFiveMetres) {
    struct Plot {
        const char* model;
        float centreX, centreZ;
    };
    // The plot worked by ploughing has its origin at a corner; the crops sit centred.
    const Plot plots[] = {{"FieldPlot", -2.5f, 2.5f}, {"Furrow", 0, 0}, {"Seedling", 0, 0},
                          {"GreenWheat", 0, 0},       {"Wheat", 0, 0},  {"Corn", 0, 0}};
    // FieldPlot has its centre at (-2.5, 2.5), so with sides of 5 it runs from -5 to 0 in x and
    // from 0 to 5 in z, its origin at one corner. A model of the right size but with the other
    // origin would be off by half a plot, which the centre checks catch.
    for (const Plot& c : plots) {
        SCOPED_TRACE(c.model);
        auto mesh = LoadModel(c.model);
        ASSERT_TRUE(mesh);
        const MeshBounds& b = mesh->Bounds();
        EXPECT_NEAR(b.Size().x, 5.0f, 0.25f);
        EXPECT_NEAR(b.Size().z, 5.0f, 0.25f);
        EXPECT_NEAR(b.Center().x, c.centreX, 0.1f);
        EXPECT_NEAR(b.Center().z, c.centreZ, 0.1f);
    }
}

// A tyre: a cylinder turning about X, at least 0.5 m across and wider than a hub cap.
bool IsTyre(const MeshPart& part) {
    if (part.primitive != PrimitiveType::Cylinder) return false;
    // A cylinder stands along its own Y axis, so turning Up() by the part's rotation gives the
    // axle. Above 0.99 the axle is within about 8 degrees of X, and the absolute value accepts a
    // wheel laid over to either side.
    const Vector3 axis = part.rotation * Vector3::Up();
    return std::fabs(axis.x) > 0.99f && part.scale.x >= 0.5f && part.scale.y >= 0.05f;
}

TEST(ModelAssets, FourDistinctTractorsWithBigRearWheelsTakeThePaint) {
    std::vector<std::shared_ptr<Mesh>> tractors;
    for (const char* name : {"Tractor1", "Tractor2", "Tractor3", "Tractor4"}) {
        SCOPED_TRACE(name);
        auto mesh = LoadModel(name);
        ASSERT_TRUE(mesh);
        float rear = 0, front = 0;
        int rearTyres = 0, frontTyres = 0, white = 0;
        for (const MeshPart& part : mesh->Parts()) {
            // Counted before the tyre test, so every part of the model is looked at for paint and
            // the rest of the loop sees only tyres.
            if (part.color == Color::White()) ++white;
            if (!IsTyre(part)) continue;
            // scale.x is the diameter, so the centre has to be half of it above the ground: a tyre
            // 1.6 across sits at 0.8, give or take 2 cm.
            EXPECT_NEAR(part.position.y, part.scale.x / 2, 0.02f) << "a tyre rests on the ground";
            // The models face +Z, so what lies behind the origin counts as the rear axle. A
            // tractor modelled backwards would swap the two groups and fail the size check below.
            if (part.position.z < 0) {
                ++rearTyres;
                rear = std::max(rear, part.scale.x);
            } else {
                ++frontTyres;
                front = std::max(front, part.scale.x);
            }
        }
        // At least two at the rear leaves room for twin wheels, while the front has to have
        // exactly two.
        EXPECT_GE(rearTyres, 2);
        EXPECT_EQ(frontTyres, 2);
        // Compares the largest tyre of each group; with rear tyres 1.6 across, the front ones have
        // to stay under about 1.23.
        EXPECT_GT(rear, front * 1.3f);
        // The paint is the material's: the body, bonnet and fenders are white to show it.
        EXPECT_GE(white, 5);
        tractors.push_back(mesh);
    }
    // Starting k after i takes each pair once, six for four tractors, and keeps a tractor from
    // being compared with itself.
    for (size_t i = 0; i < tractors.size(); ++i)
        for (size_t k = i + 1; k < tractors.size(); ++k) {
            const MeshBounds &a = tractors[i]->Bounds(), &b = tractors[k]->Bounds();
            // Only overall sizes are compared, as the length of the difference between the two
            // size vectors. Two tractors of different shape but within 10 cm of each other in size
            // would count as alike.
            EXPECT_GT((a.Size() - b.Size()).Magnitude(), 0.1f)
                << "tractors " << i + 1 << " and " << k + 1 << " look alike";
        }
}

TEST(ModelAssets, SetPieceTemplatesCheckClean) {
    const char* const setPieces[] = {"Barn",      "Bush",          "ChoppingBlock", "DirtPath",
                                     "Farmhouse", "FenceSection",  "LogPile",       "MilkCan",
                                     "OakTree",   "ParkedTrailer", "PastureCow",    "PineTree",
                                     "Rock",      "RoundBale",     "StoneWell"};
    // One validator serves all the names, while the error list is new for each, so a message is
    // reported under the template that caused it.
    SceneValidator validator(kPackage);
    for (const char* name : setPieces) {
        std::vector<std::string> errors;
        // The result and the messages are checked separately, so a template that loads but leaves
        // complaints behind fails too, once for each message.
        EXPECT_TRUE(validator.Template(name, errors).has_value()) << name;
        for (const std::string& e : errors) ADD_FAILURE() << e;
    }
}

// One model at the origin, seen from in front, to the right and above by a camera that frames
// its bounds, with the sun behind the camera.
class ModelRender : public gfxtest::GfxFixture {
protected:
    // Doubles as the key that separates model from background in Count, so a model part of this
    // same blue would be taken for sky.
    static constexpr Color kSky{0.1f, 0.3f, 0.9f, 1};

    // Builds the object and camera on the first call and afterwards only swaps mesh and material,
    // so a test can show model after model in one world. It ends by rendering, and Count then
    // reads that picture.
    void Show(const std::shared_ptr<Mesh>& mesh, Color paint) {
        if (!shown) {
            shown = world.CreateObject("Model");
            shown->AddComponent<MeshFilter>();
            shown->AddComponent<MeshRenderer>();
            camera = world.CreateObject("Camera")->AddComponent<Camera>();
            camera->backgroundColor = kSky;
        }
        shown->GetComponent<MeshFilter>()->mesh = mesh;
        shown->GetComponent<MeshRenderer>()->material = Material::Create(paint);
        const MeshBounds& b = mesh->Bounds();
        // The direction from camera to model. All three parts are negative, so the camera stands
        // on the +X, +Y and +Z side and sees the front of a model facing +Z.
        const Vector3 look = Vector3{-0.6f, -0.45f, -0.65f}.Normalized();
        // Half the box's diagonal is the radius of a ball around the whole model, and this is the
        // distance at which that radius spans 30 degrees. A box of 3 by 4 by 12 has a diagonal of
        // 13, so 6.5 / 0.577 is about 11.3.
        const float reach = b.Size().Magnitude() * 0.5f / std::tan(30.0f * 3.14159265f / 180);
        // The extra 0.5 keeps the camera off the smallest models, for which reach alone would be a
        // few centimetres.
        camera->GetTransform().SetPositionAndRotation(b.Center() - look * (reach + 0.5f),
                                                      Quaternion::LookRotation(look));
        renderer->SetSun(-look, 0.4f);
        Render();
    }

    // The pixels the model covers, and how many of them `test` accepts.
    template <class Test>
    std::pair<int, int> Count(Test test) const {
        int model = 0, passed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const gfxtest::Rgba p = At(x, y);
                // A small tolerance absorbs rounding in the rendered sky. Pixels that match it are
                // left out of both counts, so shares are taken of the model and not of the whole
                // picture.
                if (gfxtest::Near(p, kSky, 3)) continue;
                ++model;
                if (test(p)) ++passed;
            }
        return {model, passed};
    }

    SceneObject* shown = nullptr;
    Camera* camera = nullptr;
};

TEST_F(ModelRender, EveryModelFillsAFairShareOfTheViewFramingIt) {
    for (const auto& file : JsonFiles(kPackage / "assets" / "meshes")) {
        SCOPED_TRACE(file.filename().string());
        std::string error;
        auto mesh = Mesh::LoadFile(file, error);
        ASSERT_TRUE(mesh) << error;
        Show(mesh, Color::White());
        // The test accepts every pixel, as only the number covered matters here.
        const auto [model, all] = Count([](gfxtest::Rgba) { return true; });
        // The lower limit is loose, two thirds of a percent of the picture, because thin or flat
        // models cover little even when framed. The upper one catches a camera that ends up too
        // close to or inside the model.
        EXPECT_GT(model, kWidth * kHeight / 150) << "hardly anything drawn";
        EXPECT_LT(model, kWidth * kHeight * 9 / 10) << "the model swallows the view";
    }
}

TEST_F(ModelRender, APaintedTractorShowsItsPaintAndTheCowItsSpots) {
    const Color red{0.85f, 0.1f, 0.1f, 1};
    for (const char* name : {"Tractor1", "Tractor2", "Tractor3", "Tractor4"}) {
        SCOPED_TRACE(name);
        Show(LoadModel(name), red);
        // Red is judged mainly by its ratio to green and blue, so lit and shaded sides of the body
        // both count. The minimum of 90 leaves out pixels too dark to call red.
        const auto [model, painted] =
            Count([](gfxtest::Rgba p) { return p.r > 90 && p.r > 3 * p.g && p.r > 3 * p.b; });
        // Multiplying before dividing matters with integers: 2 / 5 by itself would be 0 and any
        // tractor with one red pixel would pass.
        EXPECT_GT(painted, model * 2 / 5) << painted << " of " << model << " pixels painted";
    }
    // White paint leaves the parts' own colours to show, so the light and dark counted below come
    // from the cow itself.
    Show(LoadModel("Cow"), Color::White());
    const auto [cow, white] = Count([](gfxtest::Rgba p) {
        return std::min({p.r, p.g, p.b}) > 170;
    });
    // Counts the same picture a second time, since nothing is rendered in between. The covered
    // total therefore has to match the first count, which the last check confirms.
    const auto [same, black] = Count([](gfxtest::Rgba p) {
        return std::max({p.r, p.g, p.b}) < 40;
    });
    // The limits are far apart because white is the coat and black only its spots: a third of the
    // cow against a thirtieth. Pixels between the two brightness limits, such as shaded white,
    // count for neither.
    EXPECT_GT(white, cow / 3);
    EXPECT_GT(black, cow / 30);
    EXPECT_EQ(same, cow);
}

}  // namespace
}  // namespace platform
