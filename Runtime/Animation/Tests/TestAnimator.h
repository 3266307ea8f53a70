/*
 * Acts as the target of an animation output so that tests can run a playable tree by themselves.
 * Evaluate rebinds when needed, lets the tree see the previous result, evaluates it into m_Output
 * and can append a text dump to m_Log. Bind collects the tree's clips, builds the bindings,
 * defaults and output from them, and allocates the graph's animation playables against the same
 * constant. A changed source only raises m_Rebind, so that work waits for the next evaluation. The
 * state is public, so tests can set inputs beforehand and read results afterwards.
 */
#pragma once
// The consumer of an animation output in tests, until the animator exists: it owns its output's
// binding (the set bindings of the clips its tree plays, default values, the evaluation
// constant), binds the tree when it needs it, evaluates it in the evaluate pass and keeps the
// result's EvaluationOutput, and logs what it evaluated when asked to.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"

class TestAnimator final : public AnimationOutputTarget
{
public:
    explicit TestAnimator(int32_t updateMode = 0) : m_UpdateMode(updateMode) {}
    ~TestAnimator() { Unbind(); }
    // The class holds raw pointers that its destructor releases, so a copy would release the same
    // objects twice.
    TestAnimator(const TestAnimator&) = delete;
    TestAnimator& operator=(const TestAnimator&) = delete;

    void AddOutput(AnimationPlayableOutput* output) override { m_Outputs.push_back(output); }
    void RemoveOutput(AnimationPlayableOutput* output) override
    {
        std::erase(m_Outputs, output);
        m_Removed.push_back(output);
    }
    void OnOutputSourceChanged(Playable*, int32_t) override { m_Rebind = true; }
    int32_t GetUpdateMode() const override { return m_UpdateMode; }
    void EvaluatePass(AnimationPlayableOutput* output) override
    {
        // Logged before the source is looked at, so a pass whose output has no live animation
        // playable still appears in m_Passes.
        m_Passes.push_back("evaluate");
        AnimationPlayable* root = dynamic_cast<AnimationPlayable*>(output->GetLiveSourcePlayable());
        if (root == nullptr)
            return;
        Evaluate(*root);
    }
    void WritePass(AnimationPlayableOutput*) override { m_Passes.push_back("write"); }

    // Binds the tree when it is new or asks for it, then evaluates it once (without finish, the
    // result is left as the tree wrote it: mask set where written, motion as displacements).
    void Evaluate(AnimationPlayable& root, bool finish = true)
    {
        // This has to come before result is built: Bind replaces m_Output, and a pointer taken
        // earlier would refer to the destroyed output.
        if (m_Output == nullptr || m_Rebind || root.NeedsRebind())
            Bind(root);
        m_Input.deltaTime = m_DeltaTime;
        // The previous evaluation's result first (a pose playable may capture it), then the new one.
        AnimationEvaluationResult result{m_Output, m_ApplyFootIK};
        // PreEvaluate must run before the output is prepared, because the old and the new result
        // share the same m_Output.
        root.PreEvaluate(m_Constant, result);
        AnimationPlayable::PrepareEvaluationOutput(m_Constant, *m_Output);
        AnimationEvaluationInput input;
        input.avatarInput = &m_Input;
        // Foot IK starts at false for each evaluation, so the value kept below comes from this run
        // and not from the previous one, which PreEvaluate was given.
        result.applyFootIK = false;
        root.Evaluate(m_Constant, input, result);
        m_ApplyFootIK = result.applyFootIK;
        if (finish)
            AnimationPlayable::FinishEvaluation(m_Constant, m_Input, *m_Output);
        // Describe reads m_Finished to interpret the mask, so it has to be set before the log line
        // is made. The counter also moves first, which makes the first logged frame number 1.
        m_Finished = finish;
        ++m_Evaluations;
        if (m_Log != nullptr)
            *m_Log += Describe();
    }

    void Bind(AnimationPlayable& root)
    {
        Unbind();
        std::vector<AnimationClip*> clips;
        root.CollectAnimationClips(clips);
        // A vector of AnimationClip* does not convert to one of const AnimationClip*, hence the
        // copy.
        std::vector<const AnimationClip*> set(clips.begin(), clips.end());
        m_Bindings = CreateAnimationSetBindings(set.data(), static_cast<uint32_t>(set.size()), m_Allocator, "TestAnimator");
        const ClipBindingSet& bindings = *m_Bindings->clipBindingSet;
        m_Defaults = orvane::animation::CreateValueArray(*bindings.valueConstant, m_Allocator);
        // Only the float defaults are overwritten; positions and rotations keep what
        // CreateValueArray gave them.
        for (uint32_t i = 0; i < m_Defaults->m_FloatCount; ++i)
            m_Defaults->m_FloatValues[i] = m_FloatDefault;
        // Starting from a fresh constant drops the pointers into the binding that Unbind has just
        // destroyed.
        m_Constant = AnimationEvaluationConstant{};
        m_Constant.valueConstant = bindings.valueConstant;
        m_Constant.defaultValues = m_Defaults;
        m_Constant.avatar = m_Avatar;
        m_Constant.clipBindingSet = &bindings;
        m_Constant.floatBindings = m_Bindings->floatBindings;
        m_Constant.floatBindingCount = m_Bindings->floatBindingCount;
        m_Constant.avatarValueIndexes = m_ValueIndexes;
        m_Constant.curveCountsFromBindingSet = bindings.curveCountSource == 4;
        m_Constant.isHuman = m_Avatar != nullptr && orvane::animation::HasHuman(*m_Avatar);
        // A human avatar takes precedence: with one set, the root motion flag of the clips is
        // ignored, and the output below is created with 0 instead of 1 for that argument.
        m_Constant.isGenericWithRootMotion = !m_Constant.isHuman && (bindings.flags & kClipBindingSetRootMotion) != 0;
        m_Constant.valid = true;
        m_Output = orvane::animation::CreateEvaluationOutput(*bindings.valueConstant, m_Constant.isGenericWithRootMotion ? 1u : 0u,
                                                             m_Constant.isHuman, 0u, m_Allocator);
        // This walks the whole graph and not just the nodes under root. Each animation playable
        // gives up memory laid out for the old constant before it allocates for the new one.
        if (PlayableGraph* graph = root.GetGraph())
            for (Playable* p : graph->GetPlayables())
                if (AnimationPlayable* a = dynamic_cast<AnimationPlayable*>(p))
                {
                    a->DeallocateMemory();
                    a->Allocate(m_Constant);
                }
        m_Rebind = false;
    }

    void Unbind()
    {
        // m_Constant points into the defaults and bindings released here, so it is usable only
        // between a Bind and the following Unbind. The null m_Output makes the next Evaluate bind
        // again.
        orvane::animation::DestroyEvaluationOutput(m_Output, m_Allocator);
        orvane::animation::DestroyValueArray(m_Defaults, m_Allocator);
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        m_Output = nullptr;
        m_Defaults = nullptr;
        m_Bindings = nullptr;
    }

    // The values by section, "w" where the tree wrote them and "d" where they are defaults, and
    // the root motion.
    std::string Describe() const
    {
        // After the finish the mask marks the values nobody wrote.
        auto flag = [&](uint8_t set) { return (set != 0) != m_Finished ? "w" : "d"; };
        // As an example of the flag, a mask byte of 1 gives "w" on an unfinished result and "d" on
        // a finished one, where 0 gives "w".
        std::string text;
        char buffer[160];
        // The output is dereferenced without a check, so Describe needs a bound animator.
        const orvane::animation::ValueArray& v = *m_Output->values;
        const orvane::animation::ValueArrayMask& m = *m_Output->mask;
        std::snprintf(buffer, sizeof(buffer), "frame %d\n", m_Evaluations);
        text += buffer;
        for (uint32_t i = 0; i < v.m_PositionCount; ++i)
        {
            const auto& p = v.m_PositionValues[i];
            std::snprintf(buffer, sizeof(buffer), "  position %u %s %.6f %.6f %.6f\n", i, flag(m.m_PositionValues[i]), p.x, p.y, p.z);
            text += buffer;
        }
        for (uint32_t i = 0; i < v.m_QuaternionCount; ++i)
        {
            const auto& q = v.m_QuaternionValues[i];
            std::snprintf(buffer, sizeof(buffer), "  rotation %u %s %.6f %.6f %.6f %.6f\n", i, flag(m.m_QuaternionValues[i]), q.x,
                          q.y, q.z, q.w);
            text += buffer;
        }
        for (uint32_t i = 0; i < v.m_FloatCount; ++i)
        {
            std::snprintf(buffer, sizeof(buffer), "  float %u %s %.6f\n", i, flag(m.m_FloatValues[i]), v.m_FloatValues[i]);
            text += buffer;
        }
        if (const orvane::animation::MotionOutput* motion = m_Output->motion)
        {
            std::snprintf(buffer, sizeof(buffer), "  motion %.6f velocity %.6f %.6f %.6f angular %.6f %.6f %.6f gravity %.6f\n",
                          motion->deltaTime, motion->velocity.x, motion->velocity.y, motion->velocity.z, motion->angularVelocity.x,
                          motion->angularVelocity.y, motion->angularVelocity.z, motion->gravityWeight);
            text += buffer;
        }
        return text;
    }

    orvane::memory::OrvaneAllocator m_Allocator{MemLabel::Test};
    int32_t m_UpdateMode;
    float m_DeltaTime = 0.0f;
    // This and the avatar and value indexes below are read in Bind, so a change after binding
    // takes effect only at the next one.
    float m_FloatDefault = 0.0f;
    const orvane::animation::AvatarConstant* m_Avatar = nullptr;
    const orvane::animation::SkeletonTQSMap* m_ValueIndexes = nullptr;
    // The log belongs to the test; text is appended and earlier content stays.
    std::string* m_Log = nullptr;
    int m_Evaluations = 0;
    bool m_Finished = false;
    bool m_ApplyFootIK = false;
    bool m_Rebind = true;
    std::vector<AnimationPlayableOutput*> m_Outputs;
    std::vector<AnimationPlayableOutput*> m_Removed;
    std::vector<std::string> m_Passes;
    AnimationSetBindings* m_Bindings = nullptr;
    orvane::animation::ValueArray* m_Defaults = nullptr;
    AnimationEvaluationConstant m_Constant;
    orvane::animation::AvatarInput m_Input;
    orvane::animation::EvaluationOutput* m_Output = nullptr;
};
