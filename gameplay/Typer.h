#pragma once
// The typewriter on a text label: writes a text out one character at a time, 0.04 s per
// character on the objective panel and 0.02 s elsewhere (game time, so it halts during a
// pause), then runs its completion event. A new typing does not stop one in progress.

#include <string>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

namespace platform {
class Text;
}

class Typer : public platform::Component {
    TB_CLASS(Typer, platform::Component)

    bool ObjectiveText = false;  // the objective panel's label types slower
    GameplayEvent OnTypeComplete;
    // Shared by every typewriter.
    static const platform::WaitForSeconds zeroFour;
    static const platform::WaitForSeconds zeroTwo;
    platform::Handle<platform::Text> textBox;  // the label on this object, found on first use

    void Awake() override;
    // Types `text` out in upper case.
    void TypeText(const std::string& text);
    // The upper case every typed and help text uses: ASCII and the Latin-1 letters.
    static std::string ToUpper(std::string text);
    // The routine behind TypeText: types `words` unchanged.
    platform::Routine WriteText(std::string words);
    // Shows `text` at once, unchanged.
    void ShowText(const std::string& text);
    void ClearText();
    // Stops every routine of this typewriter: the text stays as far as it got and the
    // completion event does not run.
    void stopTyping();

private:
    platform::Text* Label();
    // A string from the spares, empty but keeping its room.
    std::string TakeSpareText();
    // Strings typings used, kept for the next typing (so typing the same texts again takes
    // no allocation); a stopped typing's strings go with it.
    std::vector<std::string> spareTexts;
    static constexpr size_t kMostSpareTexts = 4;
    const platform::WaitForSeconds& Wait() const { return ObjectiveText ? zeroFour : zeroTwo; }
};
