#include "gameplay/Typer.h"

#include <algorithm>

#include "gameplay/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

const platform::WaitForSeconds Typer::zeroFour(0.04f);
const platform::WaitForSeconds Typer::zeroTwo(0.02f);

void Typer::Reflect(platform::ClassBuilder<Typer>& b) {
    b.Field<&Typer::ObjectiveText>("ObjectiveText")
        .Field<&Typer::OnTypeComplete>("OnTypeComplete")
        .Field<&Typer::textBox>("textBox")
        .Method<&Typer::TypeText>("TypeText")
        .Method<&Typer::ShowText>("ShowText")
        .Method<&Typer::ClearText>("ClearText")
        .Method<&Typer::stopTyping>("stopTyping");
}
TB_REGISTER_CLASS(Typer)

namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

// Upper case of ASCII and of the Latin-1 letters (U+00E0..U+00FE but U+00F7, in UTF-8 the
// second byte after 0xC3); other text stays as it is.
std::string Typer::ToUpper(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(text[i]);
        if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < text.size()) {
            auto& next = reinterpret_cast<unsigned char&>(text[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                next = static_cast<unsigned char>(next - 0x20);
            ++i;
        }
    }
    return text;
}

void Typer::Awake() {
    spareTexts.reserve(kMostSpareTexts);
}

void Typer::TypeText(const std::string& text) {
    std::string words = TakeSpareText();
    words.assign(text);
    StartRoutine(WriteText(ToUpper(std::move(words))));
}

std::string Typer::TakeSpareText() {
    if (spareTexts.empty()) return {};
    std::string spare = std::move(spareTexts.back());
    spareTexts.pop_back();
    spare.clear();
    return spare;
}

platform::Routine Typer::WriteText(std::string words) {
    platform::Text* label = Label();
    if (label) {
        label->text.clear();
        label->text.reserve(words.size());  // grows once, not letter by letter
    }
    std::string buffer = TakeSpareText();
    buffer.reserve(words.size());
    for (size_t at = 0; at < words.size();) {
        // A character is one code point; one outside the basic plane is two text units and
        // takes two waits, as it would in 16-bit text.
        const size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(words[at])), words.size() - at);
        buffer.append(words, at, length);
        at += length;
        // Copied into the label's own storage, which stops allocating once it is long enough.
        if ((label = textBox.Get())) label->text.assign(buffer);
        co_await Wait();
        if (length == 4) co_await Wait();
    }
    if (spareTexts.size() + 2 <= kMostSpareTexts) {
        spareTexts.push_back(std::move(words));
        spareTexts.push_back(std::move(buffer));
    }
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvent(OnTypeComplete);
}

void Typer::ShowText(const std::string& text) {
    if (platform::Text* label = Label()) label->SetText(text);
}

void Typer::ClearText() {
    if (platform::Text* label = Label()) label->SetText(std::string());
}

void Typer::stopTyping() {
    StopAllRoutines();
}

platform::Text* Typer::Label() {
    if (textBox.IsEmpty()) textBox = GameObject().GetComponent<platform::Text>();
    return textBox.Get();
}
