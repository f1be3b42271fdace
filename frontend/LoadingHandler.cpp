/*
 * Drives the loading bar with one tween and, at its end, runs the callbacks that can start the
 * scene load. ShowLoading() stores the scene name, shows the screen and starts the fill; Filled()
 * then invokes OnFilled, and LoadScene() requests the stored scene. The scene name and the tween
 * id carry the state between these calls, so a later ShowLoading() replaces both.
 */
#include "frontend/LoadingHandler.h"

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Application.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "plugins/ads/AdHelper.h"

platform::Handle<LoadingHandler> LoadingHandler::Instance;

void LoadingHandler::Reflect(platform::ClassBuilder<LoadingHandler>& b) {
    b.Field<&LoadingHandler::LoadingScreen>("LoadingScreen")
        .Field<&LoadingHandler::LoadingBar>("LoadingBar")
        .Field<&LoadingHandler::FillTime>("FillTime")
        .Field<&LoadingHandler::OnFilled>("OnFilled")
        .Field<&LoadingHandler::sceneToLoad>("sceneToLoad")
        .Method<&LoadingHandler::ShowLoading>("ShowLoading")
        .Method<&LoadingHandler::LoadScene>("LoadScene");
}
TB_REGISTER_CLASS(LoadingHandler)

void LoadingHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void LoadingHandler::Start() {
    // The splash loaded again brings a second overlay: the one that lives on does its work,
    // so no second screen is left covering the scenes that follow.
    if (LoadingHandler* live = Instance.Get(); live && live != this) {
        StaticVariables::AppOpenShown(false);
        live->ShowLoading("MainMenu");
        GetWorld().Destroy(&GameObject());
        // Returning here keeps the extra overlay from marking itself to survive scene loads and
        // from starting a fill of its own.
        return;
    }
    GetWorld().DontDestroyOnLoad(&GameObject());
    StaticVariables::AppOpenShown(false);
    ShowLoading("MainMenu");
}

void LoadingHandler::ShowLoading(std::string scene) {
    if (SoundHandler* sound = SoundHandler::Instance.Get())
        if (platform::AudioSource* music = sound->MainSource.Get()) music->Stop();
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(false);
    sceneToLoad = std::move(scene);
    if (platform::SceneObject* screen = LoadingScreen.Get()) screen->SetActive(true);
    AdHelper::HideBanner();

    // A second request while filling starts the fill again for the new scene.
    platform::Tweener& tweens = GetWorld().Tweens();
    tweens.Kill(fill_);
    // Emptied at once, so the full bar of an earlier load does not show until the tween's first
    // step.
    if (platform::Image* bar = LoadingBar.Get()) bar->FillAmount(0);
    const platform::Handle<LoadingHandler> self(this);
    fill_ = tweens.Float(
        platform::Handle<platform::Object>(this), 0, 1, FillTime,
        [self](float amount) {
            if (LoadingHandler* loading = self.Get())
                if (platform::Image* bar = loading->LoadingBar.Get()) bar->FillAmount(amount);
        },
        [self] {
            if (LoadingHandler* loading = self.Get()) loading->Filled();
        },
        /*ignoreTimeScale=*/true);
}

void LoadingHandler::Filled() {
    // The id is cleared before the callbacks run: one of them may call ShowLoading(), and clearing
    // afterwards would lose the id of the new fill.
    fill_ = {};
    OnFilled.Invoke();
}

void LoadingHandler::LoadScene() {
    GetWorld().Tweens().Kill(fill_);
    fill_ = {};
    platform::Application::LoadScene(sceneToLoad);
}

bool LoadingHandler::Filling() const {
    return GetWorld().Tweens().IsActive(fill_);
}
