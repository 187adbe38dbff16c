/*
 * Keeps a fixed array of soft timers that the 50 ms tick counts down. A slot that reaches its end
 * reloads and fires, and only the sweep slot starts any work.
 */
#include "link/timers/SoftTimers.h"

#include "link/model/LivenessSweep.h"

SoftTimer g_softTimers[SOFT_TIMER_SLOTS];

void ArmSoftTimer(unsigned index, std::uint32_t ticks)
{
    if (index >= SOFT_TIMER_SLOTS)
        return;
    SoftTimer& t = g_softTimers[index];
    t.flags |= 0x01;
    t.countdown = ticks;
    t.reload = ticks;
}

void TickSoftTimers()
{
    for (int i = 0; i < SOFT_TIMER_SLOTS; ++i) {
        SoftTimer& t = g_softTimers[i];
        // Slots that are unarmed or armed with 0 ticks never fire.
        if ((t.flags & 0x01) == 0 || t.countdown == 0)
            continue;
        const std::uint32_t was = t.countdown;
        t.countdown = was - 1;
        // A slot armed with 3 fires on the third tick and then starts again from 3.
        if (was == 1) {
            t.countdown = t.reload;
            OnSoftTimer(i);
        }
    }
}

void OnSoftTimer(int index)
{
    if (index == SOFT_TIMER_SWEEP)
        StartLivenessSweep();
}
