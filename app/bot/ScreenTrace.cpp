/*
 * Prints a readable picture of the screen and world whenever what can be pressed changes. Each
 * look is boiled down to a hash and compared with the last one printed, so unchanged screens add
 * nothing to the trace. With no output stream it does nothing.
 */
#include "app/bot/ScreenTrace.h"

#include <functional>
#include <string_view>

namespace bot {

void ScreenTrace::Frame(const platform::ScreenView& view) {
    if (!out_) return;
    uint64_t hash = std::hash<std::string_view>{}(view.SceneName());
    // Only pressable elements count, so a ticking clock or a filling bar does not print a new
    // block by itself.
    for (const platform::ScreenElement& e : view.Elements())
        if (e.pressable)
            hash = hash * 31 + std::hash<std::string_view>{}(e.path) + (e.interactable ? 7 : 0);
    // The two flags add up to 0, 1, 2 or 3, which keeps the four ad states apart.
    hash = hash * 31 + (view.Ads().fullScreenAd ? 1 : 0) + (view.Ads().banner ? 2 : 0);
    if (hash == lastHash_) return;
    lastHash_ = hash;
    std::fprintf(out_, "--- %.2f s (real %.2f s) scene %.*s%s%s\n", view.GameTime(),
                 view.RealTime(), int(view.SceneName().size()), view.SceneName().data(),
                 view.Ads().fullScreenAd ? " [full-screen ad]" : "",
                 view.Ads().banner ? " [banner]" : "");
    for (std::string_view tag : {"Player", "Vehicle", "Arrow", "Batch"}) {
        const auto things = view.Tagged(tag);
        std::fprintf(out_, "  world %.*s: %zu", int(tag.size()), tag.data(), things.size());
        if (!things.empty())
            std::fprintf(out_, " first %s at (%.1f, %.1f) heading %.0f", things[0].name.c_str(),
                         things[0].position.x, things[0].position.z, things[0].heading);
        std::fputc('\n', out_);
    }
    for (const platform::WorldThing& t : view.NavigationTargets())
        std::fprintf(out_, "  target \"%s\" at (%.1f, %.1f)\n", t.label.c_str(), t.position.x,
                     t.position.z);
    for (const platform::ScreenElement& e : view.Elements()) {
        // Skips plain decoration: what is kept can be pressed, has text or shows a fill.
        if (!e.pressable && e.text.empty() && e.fill < 0) continue;
        std::fprintf(out_, "  %s%s%s [%.0f,%.0f %.0fx%.0f]", e.pressable ? "*" : " ",
                     e.interactable ? "" : "(off)", e.path.c_str(), e.area.x, e.area.y,
                     e.area.width, e.area.height);
        if (!e.text.empty()) std::fprintf(out_, " \"%s\"", e.text.c_str());
        if (e.fill >= 0) std::fprintf(out_, " fill %.2f", e.fill);
        if (e.slider >= 0) std::fprintf(out_, " slider %.2f", e.slider);
        std::fputc('\n', out_);
    }
}

}  // namespace bot
