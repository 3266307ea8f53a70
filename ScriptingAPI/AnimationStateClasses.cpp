// The managed animation faces' own logic: the legacy animation's state enumerator and clip by
// name, the state and transition records' name tests, the controller parameter's equality, the
// animator's IK-pass check, and the playable handle's equality and the controller playable's
// checked forms (the members that forward to internal calls come from the rows: EngineMembers.cpp).
#include <cstring>

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// --- Animation ----------------------------------------------------------------------------------

Animation::StateEnumerator* Animation::StateEnumerator::Create(Animation* outer)
{
    StateEnumerator* enumerator = cv::New<StateEnumerator>();
    // The enumerator keeps the animation itself, not a copy of its states, so each step reads the
    // animation as it is then.
    enumerator->m_Outer = outer;
    return enumerator;
}

System::Object* Animation::StateEnumerator::get_Current()
{
    if (m_Outer == nullptr)
        cv::ThrowNullReference();
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

bool Animation::StateEnumerator::MoveNext()
{
    if (m_Outer == nullptr)
        cv::ThrowNullReference();
    const int32_t count = m_Outer->GetStateCount();
    // The index moves before the test: with three states, going from 1 to 2 answers true and from
    // 2 to 3 answers false. The count is asked again on each call.
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

AnimationClip* Animation::GetClip(cv::Str name)
{
    AnimationState* state = GetState(name);
    // An unknown name ends here with null, so get_clip isn't called on a state that isn't present.
    if (!TrackedReference::IsPresent(state))
        return nullptr;
    return state->get_clip();
}

// --- Animator records ---------------------------------------------------------------------------

bool AnimatorStateInfo::IsName(cv::Str name) const
{
    // The name is hashed once and may match any of the three stored hashes. Only hashes are
    // compared, so a different name with the same hash would match too.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPathHash || hash == m_ShortNameHash || hash == m_PathHash;
}

bool AnimatorStateInfo::IsTag(cv::Str tag) const { return Animator::StringToHash(tag) == m_TagHash; }

bool AnimatorTransitionInfo::IsName(cv::Str name) const
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_FullPath;
}

bool AnimatorTransitionInfo::IsUserName(cv::Str name) const { return Animator::StringToHash(name) == m_UserName; }

bool AnimatorControllerParameter::Equals(System::Object* other)
{
    // The exact class test must come before the cast below, which checks nothing itself.
    if (other == nullptr || other->GetClass() != cv::TypeOf<AnimatorControllerParameter>())
        return false;
    auto* parameter = static_cast<AnimatorControllerParameter*>(other);
    return cv::ElementEquals(m_Name, parameter->m_Name) && m_Type == parameter->m_Type &&
           m_DefaultFloat == parameter->m_DefaultFloat && m_DefaultInt == parameter->m_DefaultInt &&
           m_DefaultBool == parameter->m_DefaultBool;
}

int32_t AnimatorControllerParameter::GetHashCode()
{
    if (m_Name.Get() == nullptr)
        cv::ThrowNullReference();
    // Only the name is hashed. Parameters that differ just in type or defaults share a hash, and
    // Equals tells them apart.
    return cv::ElementHash(m_Name);
}

void Animator::CheckIfInIKPass()
{
    // With warnings switched off the internal check isn't even made. A failed check only logs; the
    // caller carries on.
    if (get_logWarnings() && !CheckIfInIKPassInternal())
        Debug::LogWarning(CV_LIT(u"Setting and getting Body Position/Rotation, IK Goals, Lookat and BoneLocalRotation "
                                 u"should only be done in OnAnimatorIK or OnStateIK"),
                          this);
}
}  // namespace VexraEngine

namespace VexraEngine::Experimental::Director
{
bool PlayableHandle::Equals(System::Object* other)
{
    if (other == nullptr || other->GetClass() != cv::TypeOf<PlayableHandle>())
        return false;
    // The argument is a boxed value, so it is unboxed to reach the handle inside; the class test
    // above makes that cast valid.
    return op_Equality(*this, *static_cast<PlayableHandle*>(cv::Unbox(other)));
}

int32_t PlayableHandle::GetHashCode() const
{
    const uint64_t pointer = reinterpret_cast<uintptr_t>(m_Handle);
    // Folds the upper half of the pointer into the lower so both count: 0x100000010 gives 0x10 ^
    // 0x1 = 0x11, and version 2 then makes it 0x13.
    const int32_t pointerHash = static_cast<int32_t>(static_cast<uint32_t>(pointer) ^ static_cast<uint32_t>(pointer >> 32));
    return pointerHash ^ m_Version;
}

namespace
{
void RaiseNullClipList()
{
    System::Exception* error = cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.");
    error->paramName = CV_LIT(u"clips");
    cv::Throw(error);
}
}  // namespace

void AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layer, System::Object* clips)
{
    if (clips == nullptr)
        RaiseNullClipList();
    // True asks for the current state's clips; GetNextAnimatorClipInfo passes false to the same
    // call.
    GetAnimatorClipInfoInternal(this, &handle, layer, true, clips);
}

void AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layer, System::Object* clips)
{
    if (clips == nullptr)
        RaiseNullClipList();
    GetAnimatorClipInfoInternal(this, &handle, layer, false, clips);
}

AnimatorControllerParameter* AnimatorControllerPlayable::GetParameter(int32_t index)
{
    cv::Array<AnimatorControllerParameter*>* parameters = GetParametersArrayInternal(&handle);
    // A null array counts as empty, so every index raises; with three parameters only 0 to 2 pass.
    if (parameters == nullptr || index < 0 || index >= parameters->Length())
        cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(), "Index was outside the bounds of the array."));
    return (*parameters)[index];
}
}  // namespace VexraEngine::Experimental::Director
