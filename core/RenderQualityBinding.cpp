/*
 * Passes the stored quality index straight to RenderSettings, with no conversion here.
 */
#include "core/RenderQualityBinding.h"

#include "core/StaticVariables.h"
#include "platform/render/RenderSettings.h"

void ApplyStoredRenderQuality() {
    platform::RenderSettings::QualityIndex(StaticVariables::Quality());
}
