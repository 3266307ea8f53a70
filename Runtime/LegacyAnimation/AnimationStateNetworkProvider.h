#pragma once
// The network layer's view of legacy animation states: one 12-byte record per state of a
// component, in state-list order (states built first): byte 0 the enabled flag (0 or 1), bytes
// 1..3 left as they were, bytes 4..7 the weight (float32), bytes 8..11 the time (float32, from and
// to the state's double time). Loading a record enables or disables the state (enabling resets
// its last update time), sets weight and time, re-wraps the time and re-seeks its event cursor.
// The animation module publishes one provider in the module-interface registry. Main thread only.
#include <cstddef>
#include <cstdint>

class Animation;

inline constexpr size_t kAnimationStateRecordSize = 12;

class IAnimationStateNetworkProvider
{
public:
    virtual int32_t GetStateCount(Animation& animation) = 0;
    // Writes count records; states beyond the component's are not written.
    virtual void SaveStates(Animation& animation, uint8_t* buffer, int32_t count) = 0;
    // Applies count records; records beyond the component's states are ignored.
    virtual void LoadStates(Animation& animation, const uint8_t* buffer, int32_t count) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Animation& animation) override;
    void SaveStates(Animation& animation, uint8_t* buffer, int32_t count) override;
    void LoadStates(Animation& animation, const uint8_t* buffer, int32_t count) override;
};
