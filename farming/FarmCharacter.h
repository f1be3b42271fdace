#pragma once
// A farmer who is not the player: shows one model picked at random from its male or female
// models, never the model the player chose, and switches its animation by an int.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class FarmCharacter : public platform::Component {
    TB_CLASS(FarmCharacter, platform::Component)

    using ModelList = std::vector<platform::Handle<platform::SceneObject>>;

    ModelList Characters;  // one model per player character, by catalogue index
    ModelList MaleCharacters;
    ModelList FemaleCharacters;
    std::string animParam = "Anim";
    platform::Handle<platform::Animator> animator;

    void Start() override;

    // Hide every model, then show a random one of that sex other than the player's. The
    // player's model leaves the list for the component's lifetime; an empty list shows none.
    void SetMaleCharacter();
    void SetFemaleCharacter();
    // Sets the animator's int parameter `animParam`; nothing without an animator.
    void ChangeAnim(int animIndex);

    // Reseeds the picker all farmers share (it starts from the run seed, SeededRandom).
    static void SeedRandom(uint32_t seed);

private:
    void ShowRandomModel(ModelList& models);
};
