#pragma once
// Wood cutting: one tap of the HUD's axe button per swing. Each strike bursts the log into
// flying pieces, raises the progress, grows the HUD fill and asks for a screen fade; the
// scene's fade list then calls NextTurn, which stands the log up again or, after the last
// strike, runs the completion events. The pieces fall and stay on the ground until the next
// log is started.

#include <memory>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "gameplay/PreparesCalls.h"
#include "platform/core/Component.h"

namespace platform {
class Template;
}

class AxeHandler : public platform::Component, public PreparesCalls {
    TB_CLASS(AxeHandler, platform::Component)

    static platform::Handle<AxeHandler> Instance;

    platform::Handle<platform::SceneObject> Wood;       // the whole log
    std::shared_ptr<platform::Template> WoodPieces;     // the split log
    std::vector<GameplayEvent> OnComplete;              // run once the hits are done
    float progress = 0;                                 // fraction of the work done
    platform::Handle<platform::SceneObject> woodChild;  // the pieces of this turn's strike
    int hits = 0;                                       // strikes the log needs

    void Awake() override;

    // A new log needing `hits` strikes, clearing the pieces of the last one; leaves the HUD
    // fill and the axe button alone.
    void StartCutting(int hits);
    // The axe button's click: hides the button and starts the farmer's swing.
    void HitAxe();
    // The moment the axe meets the log (called from the swing's callback lists).
    void CutWood();
    // Grows the fill to the progress over 0.5 s, then asks for the wood-cutting fade.
    void SetProgress();
    // Ends a strike once the fade has covered the screen: completes, or shows the log and
    // the button again beside the pieces of the strikes so far.
    void NextTurn();

    // Strikes since StartCutting. The mission completes after exactly `hits` of them: adding
    // 1 / hits in single precision can end a hair below 1 (12 or 19 hits).
    int Strikes() const { return strikes; }

    // A level that will call StartCutting(hits): the pieces of its strikes are built now.
    void PrepareCall(const platform::MethodInfo& method, const platform::CallArg& arg) override;

private:
    platform::Routine CutWoodTimed();
    void ClearPieces();

    int strikes = 0;
    std::vector<platform::Handle<platform::SceneObject>> cutPieces;  // every strike's pieces
};
