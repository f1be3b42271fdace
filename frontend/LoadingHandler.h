#pragma once
// The loading overlay: covers the screen, remembers which scene to load, and loads it when
// its presentation (set in the scene) calls LoadScene. Created in "Splash"; survives scene
// loads.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class LoadingHandler : public platform::Component {
    TB_CLASS(LoadingHandler, platform::Component)

    static platform::Handle<LoadingHandler> Instance;

    platform::Handle<platform::SceneObject> LoadingScreen;

    void Awake() override;
    // Survives scene loads from now on, allows one app-open ad this launch, heads for the menu.
    void Start() override;

    // Stops the music, hides the coin box and the banners, shows the loading screen and
    // remembers `scene`.
    void ShowLoading(std::string scene);
    // Loads the remembered scene.
    void LoadScene();

    const std::string& SceneToLoad() const { return sceneToLoad; }

private:
    std::string sceneToLoad = "MainMenu";
};
