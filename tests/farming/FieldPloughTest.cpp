// A field ploughed end to end the way a player does it: the start button hands the field to
// the farming controller, then a tractor with its plough is driven through the input axes up
// and down the four rows, with a U-turn at each headland, and back over one row again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "farming/LandBatches.h"
#include "platform/input/Input.h"
#include "platform/kits/VehicleController.h"
#include "platform/math/Mathf.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/farming/BatchTestKit.h"

using namespace batchtest;
using platform::InputAxis;
using platform::Vector3;

namespace {

constexpr float kRowX[] = {-2.5f, -7.5f, -12.5f, -17.5f};
constexpr float kHeadlandNear = -10, kHeadlandFar = 30;  // the field spans z 0..20
constexpr float kStep = 0.5f;                            // metres between path points
constexpr float kLookAhead = 3.0f;
constexpr float kThrottle = 0.6f;  // 3 m/s of the tractor's 5

// The rows in driving order, each driven from one headland to the other, joined by
// half-circle turns on the headland.
std::vector<Vector3> PloughingPath(std::initializer_list<int> rows) {
    std::vector<Vector3> path;
    bool up = true;  // +Z
    const int* previous = nullptr;
    for (const int& row : rows) {
        const float from = up ? kHeadlandNear : kHeadlandFar,
                    to = up ? kHeadlandFar : kHeadlandNear;
        if (previous) {
            // The turn bulges beyond the headland, away from the field.
            const float centreX = (kRowX[*previous] + kRowX[row]) / 2;
            const float radius = std::fabs(kRowX[*previous] - kRowX[row]) / 2;
            const float side = kRowX[row] < kRowX[*previous] ? -1.0f : 1.0f;
            const float bulge = up ? -1.0f : 1.0f;  // we were driving the other way
            for (float a = 0; a < std::numbers::pi_v<float>; a += kStep / radius)
                path.push_back({centreX - side * radius * std::cos(a), 0,
                                from + bulge * radius * std::sin(a)});
        }
        for (float z = from; up ? z <= to : z >= to; z += up ? kStep : -kStep)
            path.push_back({kRowX[row], 0, z});
        up = !up;
        previous = &row;
    }
    return path;
}

// Follows the path by aiming the tractor at the point kLookAhead further along it.
class Driver {
public:
    explicit Driver(std::vector<Vector3> path) : path_(std::move(path)) {}

    // Sets the axes for this frame; false once the end of the path is reached.
    bool Drive(platform::InputSource& input, const platform::Transform& tractor) {
        const Vector3 at = tractor.Position();
        // Nearest point a little way ahead only, so the next row never pulls us across.
        const size_t window = std::min(path_.size(), next_ + 20);
        for (size_t i = next_; i < window; ++i)
            if (Vector3::Distance(path_[i], at) < Vector3::Distance(path_[next_], at)) next_ = i;
        if (next_ + 1 >= path_.size()) {
            input.SetAxis(InputAxis::Throttle, 0);
            input.SetAxis(InputAxis::Steer, 0);
            input.SetAxis(InputAxis::Brake, 1);
            return false;
        }
        const size_t aim =
            std::min(path_.size() - 1, next_ + static_cast<size_t>(kLookAhead / kStep));
        const Vector3 to = path_[aim] - at;
        const Vector3 forward = tractor.Forward();
        const float error =
            platform::DeltaAngle(std::atan2(forward.x, forward.z) * platform::Rad2Deg,
                                 std::atan2(to.x, to.z) * platform::Rad2Deg);
        input.SetAxis(InputAxis::Steer, std::clamp(error / 30.0f, -1.0f, 1.0f));
        input.SetAxis(InputAxis::Throttle, kThrottle);
        return true;
    }

private:
    std::vector<Vector3> path_;
    size_t next_ = 0;
};

struct ArrowCount {
    int onListed = 0;  // active arrows over batches still to plough
    int onWorked = 0;  // active arrows over ploughed batches
};

ArrowCount ActiveArrows(const Farm& farm, const LandBatches& field) {
    ArrowCount count;
    const platform::SceneObject* root = farm.Find("Field");
    for (size_t b = 0; b < root->ChildCount(); ++b) {
        const platform::SceneObject* batch = root->Child(b);
        const bool listed = std::any_of(field.Batches.begin(), field.Batches.end(),
                                        [&](const auto& h) { return h.Get() == batch; });
        for (size_t c = 0; c < batch->ChildCount(); ++c)
            if (batch->Child(c)->CompareTag("Arrow") && batch->Child(c)->ActiveSelf())
                ++(listed ? count.onListed : count.onWorked);
    }
    return count;
}

}  // namespace

TEST(FieldPloughTest, AFieldDrivenRowByRowIsPloughedWithArrowsOverTheLastQuarter) {
    RunLog log;
    Farm farm("Plough");
    auto* field = farm.Set<LandBatches>("Field");
    field->OnComplete.push_back(Logged(log, "ploughed"));
    farm.Find("HUD/StartBtn")->GetComponent<platform::Button>()->Click();
    ASSERT_EQ(farm.Farming().batchesDetail.Get(), field);
    ASSERT_EQ(farm.Farming().totalCount, 16);

    Driver driver(PloughingPath({0, 1, 2, 3, 2}));
    int workedWhenArrowsCame = -1;
    ArrowCount arrowsThen;
    int frames = 0;
    for (; frames < 20000 && driver.Drive(*farm.input, farm.Tractor().GetTransform()); ++frames) {
        farm.Frames(1);
        if (workedWhenArrowsCame < 0 && farm.Farming().arrowsShown) {
            workedWhenArrowsCame = 16 - static_cast<int>(field->Batches.size());
            arrowsThen = ActiveArrows(farm, *field);
        }
    }
    ASSERT_LT(frames, 20000) << "the drive ends";
    farm.Seconds(1.5);  // the last fill tween and the completion's own wait

    EXPECT_TRUE(field->Batches.empty()) << field->Batches.size() << " plots left";
    EXPECT_EQ(workedWhenArrowsCame, 12);
    EXPECT_EQ(arrowsThen.onListed, 4) << "one arrow over each of the last four";
    EXPECT_EQ(arrowsThen.onWorked, 0);
    const ArrowCount arrowsNow = ActiveArrows(farm, *field);
    EXPECT_EQ(arrowsNow.onListed + arrowsNow.onWorked, 0) << "each went with its plot";
    EXPECT_EQ(farm.Fill().FillAmount(), 1.0f);
    EXPECT_EQ(farm.Find("HUD/Percent")->GetComponent<platform::Text>()->GetText(), "100.00%");
    EXPECT_EQ(log.Count("ploughed"), 1u) << "driving the third row again adds nothing";
    EXPECT_TRUE(farm.Find("Done")->ActiveSelf());
    for (size_t b = 0; b < farm.Find("Field")->ChildCount(); ++b)
        EXPECT_EQ(farm.Find("Field")
                      ->Child(b)
                      ->GetComponent<platform::Renderer>()
                      ->SharedMaterial()
                      ->AssetName(),
                  "materials/Worked.json");
}
