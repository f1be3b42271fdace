#pragma once
// The loading overlay: covers the screen, remembers which scene to load, and loads it when
// its presentation has run. The presentation is a bar filled over FillTime seconds of real
// time (a frozen game still loads); when it is full the overlay runs OnFilled, which the
// scene binds to LoadScene. Created in "Splash"; survives scene loads. The scene that comes
// next hides LoadingScreen on its first frame.

#include <string>

#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Tweener.h"
#include "platform/ui/Image.h"

class LoadingHandler : public platform::Component {
    TB_CLASS(LoadingHandler, platform::Component)

    static platform::Handle<LoadingHandler> Instance;

    platform::Handle<platform::SceneObject> LoadingScreen;
    platform::Handle<platform::Image> LoadingBar;  // filled from 0 to 1 while the screen shows
    float FillTime = 1;                            // seconds of real time the fill takes
    platform::CallbackList OnFilled;               // run once the bar is full

    void Awake() override;
    // Survives scene loads from now on, allows one app-open ad this launch, heads for the menu.
    // A second overlay hands that to the live one and removes itself.
    void Start() override;

    // Stops the music, hides the coin box, remembers `scene`, shows the loading screen,
    // hides the banners, and starts the fill.
    void ShowLoading(std::string scene);
    // Loads the remembered scene (and ends a fill still running, so it loads once).
    void LoadScene();

    const std::string& SceneToLoad() const { return sceneToLoad; }
    bool Filling() const;

private:
    void Filled();

    std::string sceneToLoad = "MainMenu";
    platform::TweenId fill_;
};
