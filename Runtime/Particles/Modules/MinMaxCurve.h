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

// A (minimum, maximum) pair.
struct MinMaxRange
{
    float min;
    float max;
};

// Two cubic segments over normalized time: segment0 for t <= split, segment1 at t - split for
// t > split; coefficients from the cubic term down. After Integrate the segments yield their
// integrals since their starts, after DoubleIntegrate their double integrals, and splitIntegral
// holds the integral of segment0 from 0 to split.
struct OptimizedCurve
{
    float segment0[4] = {0, 0, 0, 0};
    float segment1[4] = {0, 0, 0, 0};
    float split = 1.0f;
    float splitIntegral = 0.0f;

    // Curves of at most three keys whose first key sits at 0 and last at 1 (1e-4 tolerance).
    static bool CanBuild(const AnimationCurve& curve);
    // False (the coefficients kept) when CanBuild fails.
    bool Build(const AnimationCurve& curve, float scalar);
    Float4 Evaluate(const Float4& t) const;

    void Integrate();
    void DoubleIntegrate();
    // The integral from 0 to t (after Integrate), the double integral (after DoubleIntegrate).
    Float4 EvaluateIntegral(const Float4& t) const;
    Float4 EvaluateDoubleIntegral(const Float4& t) const;
    // Exact range of the integral over [0, 1] (after Integrate).
    MinMaxRange FindIntegralRange() const;
};

// Up to eight cubic segments over [0, 1.01], each in its local time from the end of the one
// before (0 for the first): a lead-in constant before the first key, the Hermite segments, a tail
// constant after the last key. Integrable once or twice in closed form.
struct PolynomialCurve
{
    enum { kMaxSegments = 8 };

    float segments[kMaxSegments][4] = {};
    float integralOffsets[kMaxSegments] = {};
    float doubleIntegralOffsets[kMaxSegments] = {};
    float endTimes[kMaxSegments] = {};
    int32_t segmentCount = 1;

    // The segment count (keys - 1, one more for a first key off 0, one more for a last key off 1)
    // is at most eight; a curve without keys always fits.
    static bool CanBuild(const AnimationCurve& curve);
    // False, the form left cleared to the constant scalar, when CanBuild fails.
    bool Build(const AnimationCurve& curve, float scalar);

    void CalculateIntegralOffsets();
    void CalculateDoubleIntegralOffsets();
    void Integrate();
    void DoubleIntegrate();
    // After Integrate: the integral from 0 at four times; a time past every segment gives 1.
    Float4 EvaluateIntegral(const Float4& t) const;
    // After DoubleIntegrate: the double integral from 0 at four times; 1 for all four when every
    // time is past the last segment, else a time past it continues the last segment.
    Float4 EvaluateDoubleIntegral(const Float4& t) const;
    // After Integrate: the exact range of the integral over [0, 1.01].
    MinMaxRange FindIntegralRange() const;
};

// The upper (max curve) form followed by the lower; outside two-curve mode both are the max's.
struct OptimizedCurvePair
{
    OptimizedCurve max;
    OptimizedCurve min;
    void Integrate();
    void DoubleIntegrate();
};

struct PolynomialCurvePair
{
    PolynomialCurve max;
    PolynomialCurve min;
    void Integrate();
    void DoubleIntegrate();
};

// Real roots of a x^3 + b x^2 + c x + d; returns their count (0 to 3), the first root being the
// cubic's own (for a cubic term of at least 1e-4), the rest those of the remaining quadratic.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

struct CurveHolder
{
    AnimationCurve curve{MemLabel::Particles};
    OptimizedCurve optimized;
};

// The managed (script) form of a curve-or-constant value, field for field the record scripts
// hold: the mode, the curve multiplier, the two curve references (managed animation curves, may
// be null) and the two constants.
struct ScriptingMinMaxCurve
{
    int32_t mode = 0;
    float curveMultiplier = 0.0f;
    void* curveMin = nullptr;
    void* curveMax = nullptr;
    float constantMin = 0.0f;
    float constantMax = 0.0f;
};

// How the conversions reach managed animation curves: the native curve a managed curve carries
// (null when it has none) and a new managed curve whose native curve is a copy of the given one.
// The particle systems' script bindings supply them (they own the managed objects).
struct ManagedCurveAccess
{
    const AnimationCurve* (*nativeOf)(void* managedCurve) = nullptr;
    void* (*create)(const AnimationCurve& copy) = nullptr;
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

    // (minimum, maximum) of the value over t in [0, 1]: a constant c gives (min(0, c), max(0, c)),
    // two constants their ordered pair, curves the exact range of their Hermite segments times
    // the scalar (ordered also for a negative scalar).
    MinMaxRange FindMinMax() const;
    // (minimum, maximum) of the integral and of the double integral of the value from 0 to t, t in
    // [0, 1]; the double integral of curves is sampled at the twenty times 0.05 .. 1.
    MinMaxRange FindIntegralRange() const;
    MinMaxRange FindDoubleIntegralRange() const;
    void GetRange(float& lowest, float& highest) const
    {
        const MinMaxRange range = FindMinMax();
        lowest = range.min;
        highest = range.max;
    }
    float GetMax() const { return FindMinMax().max; }
    // True for the constant modes, and for curve modes when every curve the mode uses fits the
    // polynomial form (PolynomialCurve::CanBuild): the closed-form path asks this first.
    bool SupportsPolynomialForm() const;
    // The forms of the curves the mode uses (the max form twice outside two-curve mode). The
    // polynomial forms need SupportsPolynomialForm; the optimized ones the optimized flag.
    void CopyOptimizedCurves(OptimizedCurvePair& out) const;
    void BuildPolynomialCurves(PolynomialCurvePair& out) const;

    // From the managed form: the mode, then two curves: both curves (a copy of each managed curve's
    // native curve, or one key of value 1 when the reference or its native curve is null) and
    // scalar = multiplier, minScalar kept; a curve: the max curve the same way; two constants:
    // minScalar and scalar; a constant: scalar. A mode outside the four reads as a constant, as a
    // stored one does. The copied curves are repaired and the flag rebuilt.
    void FromScripting(const ScriptingMinMaxCurve& managed, const ManagedCurveAccess& access);
    // Into the managed form: the mode, then two constants: both constants; a constant: 0 and
    // scalar; a curve: the multiplier and a new managed copy of the max curve; two curves: also of
    // the min curve. Fields the mode does not name keep what the caller passed.
    void ToScripting(ScriptingMinMaxCurve& managed, const ManagedCurveAccess& access) const;

    // Clamps both scalars into [lo, hi] (a scalar that is not a number becomes fallback) and
    // rebuilds the flag: the consistency checks' common step.
    void ClampScalars(float lo, float hi, float fallback);
    // Drops keys whose time or value is not finite, takes slopes that are not finite as flat and
    // puts the keys in time order, in the curves that exist; rebuilds nothing.
    void RepairCurves();

    MinMaxCurveState GetMode() const { return static_cast<MinMaxCurveState>(minMaxState); }
    bool IsOptimized() const { return (flags & kOptimizedFlag) != 0; }
    bool IsCurveMode() const { return minMaxState == kMinMaxCurve || minMaxState == kMinMaxTwoCurves; }
    // Whether the value depends on the per-particle random (two curves or two constants); the
    // passes skip the draws of values that do not.
    bool UsesRandom() const { return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoConstants; }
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

// The particle generator of one value per particle (ParticleRandom): the first float of a
// generator seeded with seed + salt (wrapping), in [0, 1]; each use has a fixed salt (its stream
// offset), so a particle draws the same value for that use every frame and on any thread.
float RandomFromSeed(uint32_t seed, uint32_t salt);
inline float ParticleRandom(uint32_t seed, uint32_t streamOffset) { return RandomFromSeed(seed, streamOffset); }
Float4 RandomFromSeeds(const uint32_t seeds[4], uint32_t salt);
