/*
 * Drives a cutting turn as a chain of steps. HitAxe starts the swing, CutWood starts a routine
 * that swaps the log for pieces and counts the strike, and after a wait SetProgress grows the fill
 * and requests the fade. NextTurn then either completes the job or sets up another strike.
 * StartCutting has to come first, because it sets the `hits` that each strike's progress is
 * divided by. The HUD, animator and fade handler are looked up at each use, so a missing one skips
 * only its own part.
 */
#include "farming/AxeHandler.h"

#include <variant>

#include "core/StaticVariables.h"
#include "farming/PlayerAnimator.h"
#include "gameplay/FadeHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/animation/Animator.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageTweens.h"

platform::Handle<AxeHandler> AxeHandler::Instance;

// PrepareCall compares against the registered name "StartCutting", so the two strings have to
// change together.
void AxeHandler::Reflect(platform::ClassBuilder<AxeHandler>& b) {
    b.Field<&AxeHandler::Wood>("Wood")
        .Field<&AxeHandler::WoodPieces>("WoodPieces")
        .Field<&AxeHandler::OnComplete>("OnComplete")
        .Field<&AxeHandler::progress>("progress")
        .Field<&AxeHandler::woodChild>("woodChild")
        .Field<&AxeHandler::hits>("hits")
        .Method<&AxeHandler::StartCutting>("StartCutting")
        .Method<&AxeHandler::HitAxe>("HitAxe")
        .Method<&AxeHandler::CutWood>("CutWood")
        .Method<&AxeHandler::SetProgress>("SetProgress")
        .Method<&AxeHandler::NextTurn>("NextTurn");
}
TB_REGISTER_CLASS(AxeHandler)

namespace {

// Shared by the tween and by the delayed call that replaces it, so the fade is requested after the
// same time either way.
constexpr float kFillSeconds = 0.5f;

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

// Null without a HUD or without its button; callers test for it.
platform::SceneObject* AxeButton() {
    UIHandler* hud = UIHandler::Instance.Get();
    return hud ? hud->HitAxeBtn.Get() : nullptr;
}

// The farmer's swing is driven by the int parameter "Hit" of its animator.
void SetSwing(int value) {
    // HitAxe sets 1 and CutWoodTimed sets 0 again.
    if (platform::Animator* animator = PlayerAnimator()) animator->SetInteger("Hit", value);
}

// Captures nothing and finds the fade handler when it runs, so it can be handed over as a delayed
// callback without keeping a pointer.
void RequestFade() {
    if (FadeHandler* fade = FadeHandler::Instance.Get()) fade->ShowFade(FadeReason::CutWood);
}

}  // namespace

void AxeHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void AxeHandler::StartCutting(int newHits) {
    ClearPieces();
    // Has to be above 0, since CutWoodTimed divides by it.
    hits = newHits;
    progress = 0;
    strikes = 0;
}

void AxeHandler::PrepareCall(const platform::MethodInfo& method, const platform::CallArg& arg) {
    // Null when the argument holds something other than an int, in which case nothing is reserved.
    const int* strikesAhead = std::get_if<int>(&arg);
    if (method.name != "StartCutting" || !strikesAhead || *strikesAhead <= 0 || !WoodPieces) return;
    const auto count = static_cast<size_t>(*strikesAhead);
    platform::World& world = GetWorld();
    // Adds to what is already reserved: after a call for 3 strikes, one for 5 raises the total by
    // 5 and leaves the first 3 in place.
    world.ReserveCopies(WoodPieces, world.ReservedCopies(*WoodPieces) + count);
    cutPieces.reserve(cutPieces.size() + count);
    // Each strike's pieces are made under the log, then moved up beside it.
    if (platform::SceneObject* wood = Wood.Get()) {
        // One slot is enough, since each copy leaves the log right after it is made; the log's
        // parent gathers all `count` of them.
        wood->ReserveChildren(1);
        if (platform::SceneObject* place = wood->Parent()) place->ReserveChildren(count);
    }
}

void AxeHandler::HitAxe() {
    // Hidden until NextTurn shows it again, so a second tap can't start another swing during this
    // turn.
    if (platform::SceneObject* button = AxeButton()) button->SetActive(false);
    SetSwing(1);
}

void AxeHandler::CutWood() {
    StartRoutine(CutWoodTimed());
}

platform::Routine AxeHandler::CutWoodTimed() {
    // Two strikes in one swing split one log: the second's pieces replace the first's.
    if (platform::SceneObject* earlier = woodChild.Get()) GetWorld().Destroy(earlier);
    // Emptied here so that a strike that makes no pieces doesn't keep the handle of the destroyed
    // ones.
    woodChild = {};
    platform::SceneObject* wood = Wood.Get();
    if (wood && WoodPieces) {
        // Made under the log, so the split log takes the log's place, then set free of it so
        // hiding the log leaves the pieces flying.
        platform::SceneObject* pieces = GetWorld().Instantiate(*WoodPieces, wood);
        pieces->SetParent(wood->Parent(), true);
        woodChild = pieces;
        cutPieces.push_back(woodChild);
    }
    if (wood) wood->SetActive(false);
    // With 4 hits each strike adds 0.25, so the second one brings the progress to 0.5.
    progress += 1.0f / static_cast<float>(hits);
    ++strikes;

    co_await StaticVariables::waitZeroFiveSec;
    // Back to 0, so the next HitAxe changes the parameter again.
    SetSwing(0);
    SetProgress();
}

void AxeHandler::SetProgress() {
    UIHandler* hud = UIHandler::Instance.Get();
    platform::Image* fill = hud ? hud->FarmingFill.Get() : nullptr;
    if (fill) {
        platform::TweenFill(*fill, progress, kFillSeconds, RequestFade);
    } else {
        // No fill to grow: the fade still comes when it would have.
        GetWorld().Tweens().DelayedCall(platform::Handle<platform::Object>(this), kFillSeconds,
                                        RequestFade);
    }
}

void AxeHandler::ClearPieces() {
    // The list can hold handles to pieces CutWoodTimed has already destroyed, hence the test on
    // each.
    for (const auto& pieces : cutPieces)
        if (platform::SceneObject* o = pieces.Get()) GetWorld().Destroy(o);
    cutPieces.clear();
    woodChild = {};
}

void AxeHandler::NextTurn() {
    woodChild = {};  // left lying where they fell
    // Either measure can end the job. Requiring a strike keeps a call made while `hits` and
    // `strikes` are both 0 from completing it, since 0 >= 0 would hold.
    const bool done = progress >= 1.0f || (strikes > 0 && strikes >= hits);
    if (done) {
        if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(OnComplete);
        // Returns before the log and the button are shown, so both stay hidden after the last
        // strike.
        return;
    }
    SetActive(Wood, true);
    if (platform::SceneObject* button = AxeButton()) button->SetActive(true);
}
