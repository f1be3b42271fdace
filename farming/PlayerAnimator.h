#pragma once
// The walking farmer's animator, which the chores drive: the axe swing ("Hit") and the
// scripted acts ("Anim", 3 is milking).

namespace platform {
class Animator;
}

// The farmer's own animator, else the one of the chosen character's model below it (each
// character has a model of its own), else the first active one below it; null without a
// farmer.
platform::Animator* PlayerAnimator();
