/*
 * Both setters hand their own list to ShowRandomModel, which hides the models of both lists, drops
 * the player's model from the list it was given and activates one random entry. The player's model
 * is found through the stored CurrentPlayer index into Characters. Instances draw from one shared
 * stream, so the order of their calls decides which farmer gets which pick.
 */
#include "farming/FarmCharacter.h"

#include <algorithm>
#include <random>

#include "core/StaticVariables.h"
#include "platform/core/SeededRandom.h"

namespace {

// From the run seed, so a replayed session shows the same farmers.
platform::RandomStream& Picker() {
    // Built on first use; later calls continue the same sequence.
    static platform::RandomStream stream{0x4661726du};
    return stream;
}

}  // namespace

void FarmCharacter::Reflect(platform::ClassBuilder<FarmCharacter>& b) {
    b.Field<&FarmCharacter::Characters>("Characters")
        .Field<&FarmCharacter::MaleCharacters>("MaleCharacters")
        .Field<&FarmCharacter::FemaleCharacters>("FemaleCharacters")
        .Field<&FarmCharacter::animParam>("animParam")
        .Field<&FarmCharacter::animator>("animator")
        .Method<&FarmCharacter::SetMaleCharacter>("SetMaleCharacter")
        .Method<&FarmCharacter::SetFemaleCharacter>("SetFemaleCharacter")
        .Method<&FarmCharacter::ChangeAnim>("ChangeAnim");
}
TB_REGISTER_CLASS(FarmCharacter)

void FarmCharacter::SeedRandom(uint32_t seed) {
    Picker().Seed(seed);
}

void FarmCharacter::Start() {
    if (!animator) animator = GameObject().GetComponent<platform::Animator>();
}

void FarmCharacter::SetMaleCharacter() {
    ShowRandomModel(MaleCharacters);
}

void FarmCharacter::SetFemaleCharacter() {
    ShowRandomModel(FemaleCharacters);
}

void FarmCharacter::ShowRandomModel(ModelList& models) {
    // Both lists are hidden, so switching from male to female leaves no earlier model showing.
    for (ModelList* list : {&MaleCharacters, &FemaleCharacters})
        for (const auto& model : *list)
            if (platform::SceneObject* o = model.Get()) o->SetActive(false);

    const int chosen = StaticVariables::CurrentPlayer();
    // The index comes unchecked from the preference store, so it is tested before use.
    if (chosen >= 0 && chosen < static_cast<int>(Characters.size())) {
        if (platform::SceneObject* players = Characters[static_cast<size_t>(chosen)].Get()) {
            auto found = std::find_if(models.begin(), models.end(),
                                      [players](const auto& m) { return m.Get() == players; });
            // Erases from the member list itself, so a repeated call finds no match and removes
            // nothing more. With A, B, C listed and B chosen, A and C remain.
            if (found != models.end()) models.erase(found);
        }
    }

    // A list holding only the player's model has nothing left to show.
    if (models.empty()) return;
    // Both bounds are inclusive, so two models give 0 or 1. On an empty list size() - 1 would wrap
    // around, which the return above prevents.
    std::uniform_int_distribution<size_t> pick(0, models.size() - 1);
    if (platform::SceneObject* o = models[pick(Picker().Engine())].Get()) o->SetActive(true);
}

void FarmCharacter::ChangeAnim(int animIndex) {
    // Looked up here as well, because this can be called before Start has run.
    if (!animator) animator = GameObject().GetComponent<platform::Animator>();
    if (platform::Animator* a = animator.Get()) a->SetInteger(animParam, animIndex);
}
