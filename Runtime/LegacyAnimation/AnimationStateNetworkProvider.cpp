/*
 * Copies the enabled flag, weight and time of a component's animation states into a flat byte
 * buffer and back. Records carry no name or id, so both ends must hold the same states in the same
 * list order.
 */
#include "Runtime/LegacyAnimation/AnimationStateNetworkProvider.h"

#include <cstring>

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationState.h"

int32_t AnimationStateNetworkProvider::GetStateCount(Animation& animation)
{
    return static_cast<int32_t>(animation.GetStates().size());
}

void AnimationStateNetworkProvider::SaveStates(Animation& animation, uint8_t* buffer, int32_t count)
{
    const auto& states = animation.GetStates();
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < states.size(); ++i)
    {
        const AnimationState& state = *states[static_cast<size_t>(i)];
        // Records sit back to back: state 2 starts at byte 24, with its weight at 28 and its time
        // at 32. The floats go through memcpy because the buffer need not be aligned for them.
        uint8_t* record = buffer + static_cast<size_t>(i) * kAnimationStateRecordSize;
        record[0] = state.IsEnabled() ? 1 : 0;
        const float weight = state.GetWeight();
        const float time = static_cast<float>(state.GetTime());
        std::memcpy(record + 4, &weight, 4);
        std::memcpy(record + 8, &time, 4);
    }
}

void AnimationStateNetworkProvider::LoadStates(Animation& animation, const uint8_t* buffer, int32_t count)
{
    const auto& states = animation.GetStates();
    // One clock reading serves the whole batch, so states enabled by the same load share their
    // last update time.
    const double now = GetAnimationCurrentTime();
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < states.size(); ++i)
    {
        AnimationState& state = *states[static_cast<size_t>(i)];
        const uint8_t* record = buffer + static_cast<size_t>(i) * kAnimationStateRecordSize;
        float weight = 0.0f;
        float time = 0.0f;
        std::memcpy(&weight, record + 4, 4);
        std::memcpy(&time, record + 8, 4);
        state.SetEnabled(record[0] != 0, now);
        state.SetWeight(weight);
        state.SetTime(time);
    }
}
