/*
 * Gates the first scene on a stored consent answer: Start either forwards at once or opens the
 * panel, and AgreePolicy writes the key that Start looks for on the next launch.
 */
#include "frontend/UserConsent.h"

#include "core/PrefsConstants.h"
#include "platform/core/Application.h"
#include "platform/device/Device.h"
#include "platform/prefs/Preferences.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;

void UserConsent::Reflect(platform::ClassBuilder<UserConsent>& b) {
    b.Field<&UserConsent::PrivacyPanel>("PrivacyPanel")
        .Field<&UserConsent::PrivacyLink>("PrivacyLink")
        .Method<&UserConsent::ShowPrivacyPanel>("ShowPrivacyPanel")
        .Method<&UserConsent::OpenPrivacyLink>("OpenPrivacyLink")
        .Method<&UserConsent::AgreePolicy>("AgreePolicy");
}
TB_REGISTER_CLASS(UserConsent)

void UserConsent::Start() {
    // Any stored answer counts: the question is asked once per installation.
    if (platform::Preferences().HasKey(PrefsConstants::UserConsent)) {
        platform::Application::LoadScene(PrefsConstants::Splash);
        // Without this return the panel would still open after the scene load was requested.
        return;
    }
    ShowPrivacyPanel();
}

void UserConsent::ShowPrivacyPanel() {
    if (platform::SceneObject* panel = PrivacyPanel.Get()) panel->SetActive(true);
}

void UserConsent::OpenPrivacyLink() {
    // With no analytics instance only the report is dropped; the page still opens.
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(GameEvent::PrivacyBtn, {});
    platform::Device::OpenURL(PrivacyLink);
}

void UserConsent::AgreePolicy(bool userconsent) {
    platform::Preferences().SetInt(PrefsConstants::UserConsent, userconsent ? 1 : 0);
    if (platform::SceneObject* panel = PrivacyPanel.Get()) panel->SetActive(false);
    // Build index 0 is the first scene. In any other scene an answer is stored and the panel
    // hidden, but the player stays there.
    if (platform::Application::ActiveSceneBuildIndex() == 0)
        platform::Application::LoadScene(PrefsConstants::Splash);
}
