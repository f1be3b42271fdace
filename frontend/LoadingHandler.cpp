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
        .Field<&LoadingHandler::sceneToLoad>("sceneToLoad")
        .Method<&LoadingHandler::ShowLoading>("ShowLoading")
        .Method<&LoadingHandler::LoadScene>("LoadScene");
}
TB_REGISTER_CLASS(LoadingHandler)

void LoadingHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void LoadingHandler::Start() {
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
}

void LoadingHandler::LoadScene() {
    platform::Application::LoadScene(sceneToLoad);
}
