#include "farming/FillText.h"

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
    // "100.00%" fits the label's inline storage, so a frame allocates nothing.
    char buffer[16];
    const auto out = fmt::format_to_n(buffer, sizeof buffer, "{:05.2f}%", fill->FillAmount() * 100);
    label->text.assign(buffer, out.out);
}
