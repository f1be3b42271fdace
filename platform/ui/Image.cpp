/*
 * Supplies the reflected names of an image's fields and enums, and brings a loaded fill amount
 * into range on waking.
 */
#include "platform/ui/Image.h"

namespace platform {

std::span<const EnumValue> EnumNames(ImageFillMethod) {
    // The numbers must follow the enumerators' order in the header.
    static constexpr EnumValue names[] = {
        {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}};
    return names;
}

std::span<const EnumValue> EnumNames(ImageDrawMode) {
    static constexpr EnumValue names[] = {{"Simple", 0}, {"Sliced", 1}};
    return names;
}

void Image::Reflect(ClassBuilder<Image>& b) {
    // fillAmount binds the raw field, while the FillAmount method goes through the clamping
    // setter.
    b.Field<&Image::sprite>("sprite")
        .Field<&Image::fillAmount>("fillAmount")
        .Field<&Image::fillMethod>("fillMethod")
        .Field<&Image::fillOrigin>("fillOrigin")
        .Field<&Image::drawMode>("drawMode")
        .Field<&Image::borderScale>("borderScale")
        .Positive()
        .Method<static_cast<void (Image::*)(float)>(&Image::FillAmount)>("FillAmount");
}
TB_REGISTER_CLASS(Image)

void Image::Awake() {
    FillAmount(fillAmount);  // scene data writes the field directly
}

}  // namespace platform
