/*
 * Fills a particle system's main settings with defaults, repairs out-of-range values and moves the
 * playback clock on by one step. AdvanceTime wraps by subtracting lengthInSec, so it relies on the
 * positive length that CheckConsistency ensures.
 */
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"

#include <cmath>

void ParticleSystemSettings::SetDefaults()
{
    startDelay.SetScalarAndMode(kMinMaxConstant, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    moveWithTransform = 0;
    scalingMode = 1;
    moveWithCustomTransform = PPtr<Transform>();
}

void ParticleSystemSettings::CheckConsistency()
{
    // Not-a-number is tested first because fmax and fmin return their other operand for it:
    // without the test it would come out as 0.1 instead of the default 5.
    lengthInSec = std::isnan(lengthInSec) ? 5.0f : std::fmin(std::fmax(lengthInSec, 0.1f), 100000.0f);
    startDelay.ClampScalars(0.0f, 1e30f, 0.0f);
    simulationSpeed = std::isnan(simulationSpeed) ? 1.0f : std::fmin(std::fmax(simulationSpeed, 0.0f), 100.0f);
    if (moveWithTransform < 0 || moveWithTransform > 2)
        moveWithTransform = 0;
    if (scalingMode < 0 || scalingMode > 2)
        scalingMode = 1;
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.SetScalarAndMode(kMinMaxConstant, 0.0f);
}

void ParticleSystemPlayback::AdvanceTime(const ParticleSystemSettings& settings, float step)
{
    const float length = settings.lengthInSec;
    cycleTime += step;
    if (settings.looping && cycleTime > length)
    {
        cycleTime -= length;
        loopCount += 1;
    }
    if (!settings.looping)
        cycleTime = std::fmin(cycleTime, length);
}
