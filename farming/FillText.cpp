#include "farming/FillText.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "platform/core/SceneObject.h"

void FillText::Reflect(platform::ClassBuilder<FillText>& b) {
    b.Field<&FillText::Fill>("Fill");
}
TB_REGISTER_CLASS(FillText)

void FillText::Start() {
    platform::SceneObject& self = GameObject();
    progressText = self.GetComponent<platform::Text>();
    if (!progressText) progressText = self.AddComponent<platform::Text>();
}

void FillText::Update() {
    const platform::Image* fill = Fill.Get();
    platform::Text* label = progressText.Get();
    if (!fill || !label) return;
    // Hundredths rounded half away from zero, as a percentage with two decimals reads: the
    // float percentage times 100 is exact in double, so only a true half rounds up (printing
    // the float itself would send 12.125 down to 12.12 and 87.375 up to 87.38).
    const long hundredths = std::lround(static_cast<double>(fill->FillAmount() * 100.0f) * 100.0);
    // "100.00%" fits the label's inline storage, so a frame allocates nothing.
    char buffer[16];
    const auto out =
        fmt::format_to_n(buffer, sizeof buffer, "{:02}.{:02}%", hundredths / 100, hundredths % 100);
    label->text.assign(buffer, out.out);
}
