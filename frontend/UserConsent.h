#pragma once
// The first scene's question: consent to the privacy policy, asked once per installation.
// Once answered (agree or decline) the first scene forwards to "Splash" at once.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class UserConsent : public platform::Component {
    TB_CLASS(UserConsent, platform::Component)

    platform::Handle<platform::SceneObject> PrivacyPanel;
    std::string PrivacyLink;

    // Skips to "Splash" when the question was answered before, else shows the panel.
    void Start() override;

    void ShowPrivacyPanel();
    // Reports the tap and opens the policy page.
    void OpenPrivacyLink();
    // Stores 1 (agree) or 0 (decline), hides the panel and, in the first scene, goes on.
    void AgreePolicy(bool userconsent);
};
