#pragma once
// A component's member by name (`MemberReference`: a public field or property, instance or static,
// found once on the component's run-time type through the runtime's registered fields and
// accessor methods) read and written at run time with conversions between text, integer, single
// and double; and the behaviour that keeps two such members in step (`MemberBinding`: source to
// target, back, or both ways, at start only or on every update, late update or fixed update).
// A value that cannot be converted is not written (and, while playing, logged: "MemberReference:
// cannot convert <value type> to <member type>"); a write whose setter raises gives false (the
// error does not propagate). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class MemberReference final : public System::Object
{
public:
    VexraEngine::Component* mTarget = nullptr;
    cv::Str mName;
    const cv::Field* mField = nullptr;
    // The property's accessors (either may be missing).
    const cv::Method* mGetter = nullptr;
    const cv::Method* mSetter = nullptr;

    // The text a null value converts to.
    static cv::Str NullText() { return CV_LIT(u"(null)"); }

    static MemberReference* New(VexraEngine::Component* target, cv::Str name);
    VexraEngine::Component* get_target() const { return mTarget; }
    void set_target(VexraEngine::Component* value);
    cv::Str get_name() const { return mName; }
    void set_name(cv::Str value);
    void SetBoth(VexraEngine::Component* target, cv::Str name);
    void Clear();
    void Reset();
    bool get_isValid() const;
    bool get_isEnabled();
    // The property's type, else the field's, else Void.
    const cv::Class* GetMemberType();
    bool Cache();
    System::Object* Get();
    bool Set(System::Object* value);
    // Converts the value in place to the member's type; false when it cannot.
    bool Convert(System::Object*& value);
    // The general conversion: true when the value (replaced in place) fits the destination.
    static bool Convert(System::Object*& value, const cv::Class* from, const cv::Class* to);
    bool Equals(System::Object* other);
    int32_t GetHashCode() const;
    cv::Str ToString();

    CV_CLASS(MemberReference, System::Object, CV_SERIALIZED(mTarget, mName), CV_NATIVE(mField, mGetter, mSetter));

private:
    bool HasHandle() const { return mField != nullptr || mGetter != nullptr || mSetter != nullptr; }
};

class MemberBinding final : public VexraEngine::MonoBehaviour
{
public:
    enum Direction : int32_t { SourceToTarget = 0, TargetToSource = 1, BothWays = 2 };
    enum Refresh : int32_t { StartOnly = 0, EveryUpdate = 1, EveryLateUpdate = 2, EveryFixedUpdate = 3 };

    MemberReference* source = nullptr;
    MemberReference* target = nullptr;
    int32_t direction = SourceToTarget;
    int32_t refresh = EveryUpdate;
    System::Object* lastValue = nullptr;

    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnValidate();
    // The copy step.
    void UpdateTarget();

    CV_CLASS(MemberBinding, VexraEngine::MonoBehaviour, CV_SERIALIZED(source, target, direction, refresh),
             CV_NONSERIALIZED(lastValue), CV_METHODS(Start, Update, LateUpdate, FixedUpdate, OnValidate, UpdateTarget));
};
}  // namespace Game
