/*
 * Turns a fixed list of names into engine ids once and hands out the finished table. A name's
 * position decides its conversion, so the list must stay in step with the index enum: inserting a
 * name shifts the entries after it.
 */
#include "Game/Server/Stores/HashedNames.h"

#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
namespace
{
constexpr const char* kNames[HashedNames::kCount] = {
    "Speed", "Moving", "Attack", "Damaged",
    "_MainTex", "_Color", "_TintColor", "_Cutoff", "_Blend", "_Fade", "_OutlineColor", "_OutlineWidth",
    "_FlashColor", "_FlashAmount", "_Dissolve", "_EmissionColor", "_Gray", "_Scroll",
    "Idle", "Run", "Skill", "Hit", "Dead", "Win", "Hit", "Jump", "Guard", "Stun", "Reset", "Revive",
};
// Both ends count, so 4 to 17 are property ids, while 18, "Idle", is hashed for the animator.
constexpr bool IsShaderProperty(int32_t index) { return index >= HashedNames::kMainTex && index <= HashedNames::kScroll; }

struct Values
{
    int32_t table[HashedNames::kCount];
    Values()
    {
        for (int32_t i = 0; i < HashedNames::kCount; ++i)
            table[i] = IsShaderProperty(i) ? VexraEngine::Shader::PropertyToID(cv::Str(kNames[i]))
                                           : VexraEngine::Animator::StringToHash(cv::Str(kNames[i]));
    }
};
}  // namespace

const char* HashedNames::NameOf(int32_t index) { return index >= 0 && index < kCount ? kNames[index] : nullptr; }

const int32_t* HashedNames::Table()
{
    static const Values values;
    return values.table;
}
}  // namespace Game
