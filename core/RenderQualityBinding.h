#pragma once
// Hands the stored Quality setting (0 low, 1 medium, 2 high) to the renderer, which draws
// each frame at whatever it was last given. Called at start-up, once the store holds the
// player's settings, and by every change of the setting.

void ApplyStoredRenderQuality();
