#pragma once
// MinMaxCurve: the curve-or-constant value of particle settings. One of a constant ("scalar"), a
// curve over normalized time times "scalar", a random pick between two such curves, or a random
// pick between two constants ("minScalar" .. "scalar"). Read four particles at a time:
//
//     float out[4];
//     module.startSpeed.EvaluateFour(times, randoms, out);
//
// Curves live in heap holders (an AnimationCurve and its two-cubic polynomial form, whose
// coefficients already carry "scalar"); holders are created by the first operation that needs
// them and live as long as the value. Whoever changes the mode, a scalar or a curve's keys calls
// BuildOptimizedCurves right away, which refreshes the `optimized` flag. Evaluation only reads,
// so any number of update jobs may evaluate one value at once; every write happens on the main
// thread while no update job of the owning system runs.
//
// Stored as "MinMaxCurve" version 2: "minMaxState" (UInt16, then aligned), "scalar", "minScalar",
// "maxCurve", "minCurve" (a curve the mode does not use is stored as a default curve). A stored
// mode above 3 is read as a constant.
#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Float4.h"

enum MinMaxCurveState : uint16_t
{
    kMinMaxConstant = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoConstants = 3,
};

// Two cubic segments over normalized time: segment0 for t <= split, segment1 at t - split for
// t > split; coefficients from the cubic term down.
struct OptimizedCurve
{
    float segment0[4] = {0, 0, 0, 0};
    float segment1[4] = {0, 0, 0, 0};
    float split = 1.0f;

    // Curves of at most three keys whose first key sits at 0 and last at 1 (1e-4 tolerance).
    static bool CanBuild(const AnimationCurve& curve);
    // False (the coefficients kept) when CanBuild fails.
    bool Build(const AnimationCurve& curve, float scalar);
    Float4 Evaluate(const Float4& t) const;
};

struct CurveHolder
{
    AnimationCurve curve{MemLabel::Particles};
    OptimizedCurve optimized;
};

class MinMaxCurve
{
public:
    enum : uint8_t { kOptimizedFlag = 1 };

    // Constant 1, no curve holders.
    MinMaxCurve() = default;
    ~MinMaxCurve();
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Stores the mode and both scalars; existing curves are flattened; curve modes get the ramp
    // (0, 0) .. (1, 1) in the curves they use. Returns the rebuilt optimized flag.
    bool SetScalarAndMode(MinMaxCurveState mode, float value);
    // Rebuilds the polynomial forms of the curves the mode uses and the flag; returns the flag.
    bool BuildOptimizedCurves();

    void EvaluateFour(const float times[4], const float randoms[4], float out[4]) const;
    Float4 EvaluateFour(const Float4& times, const Float4& randoms) const;
    float Evaluate(float time, float random) const;

    // (lowest, highest) value over t in [0, 1]: a constant c gives (min(0, c), max(0, c)), two
    // constants their ordered pair, curves the exact range of their Hermite segments times scalar.
    void GetRange(float& lowest, float& highest) const;
    float GetMax() const
    {
        float lo, hi;
        GetRange(lo, hi);
        return hi;
    }
    // True for the constant modes, and for curve modes when every curve the mode uses fits the
    // integrable piecewise form (at most eight segments).
    bool IsIntegrable() const;

    // Clamps both scalars into [lo, hi] (a scalar that is not a number becomes fallback) and
    // rebuilds the flag: the consistency checks' common step.
    void ClampScalars(float lo, float hi, float fallback);

    MinMaxCurveState GetMode() const { return static_cast<MinMaxCurveState>(minMaxState); }
    bool IsOptimized() const { return (flags & kOptimizedFlag) != 0; }
    bool IsCurveMode() const { return minMaxState == kMinMaxCurve || minMaxState == kMinMaxTwoCurves; }
    // The curves, created (flattened) when absent.
    AnimationCurve& GetMaxCurve() { return MaxHolder().curve; }
    AnimationCurve& GetMinCurve() { return MinHolder().curve; }
    const CurveHolder* GetMaxHolder() const { return m_MaxCurve; }
    const CurveHolder* GetMinHolder() const { return m_MinCurve; }

    uint16_t minMaxState = kMinMaxConstant;
    uint8_t flags = 0;
    float minScalar = 1.0f;
    float scalar = 1.0f;

private:
    CurveHolder& MaxHolder();
    CurveHolder& MinHolder();
    void FlattenCurve(CurveHolder& holder, float value);
    void ReleaseHolders();

    CurveHolder* m_MinCurve = nullptr;
    CurveHolder* m_MaxCurve = nullptr;
};

// The particle generator of one value per particle: the first float of a generator seeded with
// seed + salt, in [0, 1].
float RandomFromSeed(uint32_t seed, uint32_t salt);
Float4 RandomFromSeeds(const uint32_t seeds[4], uint32_t salt);
