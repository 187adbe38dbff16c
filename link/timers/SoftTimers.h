#pragma once
// Soft timers: ten countdowns ticked every 50 ms by main-frame timer 1.
#include <cstdint>

inline constexpr int SOFT_TIMER_SLOTS = 10;
inline constexpr int SOFT_TICK_MS = 50;
inline constexpr int SOFT_TIMER_SWEEP = 1;        // the liveness sweep
inline constexpr std::uint32_t SWEEP_TICKS = 1200;  // 60 s

struct SoftTimer {
    std::uint8_t flags = 0;        // bit 0: enabled
    std::uint32_t countdown = 0;   // ticks left; 0 = stopped
    std::uint32_t reload = 0;      // ticks to reload after firing
};

// User-interface thread only.
extern SoftTimer g_softTimers[SOFT_TIMER_SLOTS];

// For index below SOFT_TIMER_SLOTS: enabled, countdown := reload := ticks; else nothing.
void ArmSoftTimer(unsigned index, std::uint32_t ticks);
// One tick: every enabled slot with a countdown counts down; at 1 it reloads and fires.
void TickSoftTimers();
// A soft timer fired (slot 1 starts the liveness sweep).
void OnSoftTimer(int index);
