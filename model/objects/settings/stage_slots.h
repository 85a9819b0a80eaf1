#pragma once

// Per-stage lists of the settings and property records hold one entry per
// stage index; stages 1 to 300 use indices 0 to 299, and a remove stage of
// 305 means never removed.
inline constexpr int kStageSlotCount = 305;
