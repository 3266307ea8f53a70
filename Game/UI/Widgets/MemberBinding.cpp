/*
 * Resolves a member name on a component to a field or to accessor methods, reads and writes it as
 * boxed objects, and copies values between two such members. Get and Set look the handles up on
 * first need through Cache and keep them until Reset drops them; where a name has both, the
 * accessors win over the field. Set passes a non-null value through Convert before Write stores
 * it. UpdateTarget is the copy step shared by Start and the three update methods, and lastValue
 * lets the two-way mode tell which side changed.
 */
#include "Game/UI/Widgets/MemberBinding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Object.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
bool IsLive(const System::Object* object) { return object != nullptr && !object->CvEqualsNull(); }
bool IsValueType(const cv::Class* klass) { return (klass->flags & cv::kClassValueType) != 0; }

// A public accessor of the name ("get_" or "set_" and the member's name) with that many parameters.
const cv::Method* FindAccessor(const cv::Class* klass, const char* prefix, const cv::Str& name, uint32_t parameters)
{
    // Starts at the run-time class and climbs to its parents, so the most derived accessor is
    // found first. Both prefixes are four characters long, which is why 4 is compared and skipped:
    // for the name "speed", "get_speed" matches with 0 parameters and "set_speed" with 1.
    for (; klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->methodCount; ++i)
        {
            const cv::Method& method = klass->methods[i];
            if ((method.flags & cv::kMethodPublic) != 0 && method.parameterCount == parameters &&
                std::strncmp(method.name, prefix, 4) == 0 && name == method.name + 4)
                return &method;
        }
    return nullptr;
}

char* FieldAddress(System::Object* target, const cv::Field* field)
{
    // An instance field's offset counts from the start of the object itself, so target must not be
    // null there; a static field ignores target.
    return (field->flags & cv::kFieldAttrStatic) != 0 ? static_cast<char*>(field->staticAddress)
                                                       : reinterpret_cast<char*>(target) + field->offset;
}

[[noreturn]] void RaiseAgain(System::Exception* exception)
{
    exception->CvThrowSelf();
    __builtin_unreachable();  // CvThrowSelf always throws
}

// The member's value written (a null value as null or zero); raises what a setter raises.
void Write(System::Object* target, const cv::Field* field, const cv::Method* setter, System::Object* value)
{
    if (field != nullptr)
    {
        char* address = FieldAddress(target, field);
        if (IsValueType(field->type))
        {
            // The bytes inside the box are copied, not the box, so the value must already have the
            // field's type: valueSize bytes are read whatever the box holds.
            if (value != nullptr)
                std::memcpy(address, cv::Unbox(value), static_cast<size_t>(field->type->valueSize));
            else
                std::memset(address, 0, static_cast<size_t>(field->type->valueSize));
        }
        else
            std::memcpy(address, &value, sizeof(value));
        return;
    }
    const cv::Class* type = setter->parameters[0];
    if (value == nullptr && IsValueType(type))
        cv::ThrowByName("System", "ArgumentException", "A value type cannot be set to null.");
    void* args[1] = {IsValueType(type) ? cv::Unbox(value) : static_cast<void*>(value)};
    System::Exception* exception = nullptr;
    // The invoker hands an exception back through its last argument, so it has to be checked and
    // raised here or it would be lost.
    setter->invoker((setter->flags & cv::kMethodStatic) != 0 ? nullptr : target, args, &exception);
    if (exception != nullptr)
        RaiseAgain(exception);
}

bool ParseNumber(const cv::Str& text, double& result)
{
    bool overflow = false;
    return cv::ParseDouble(text.Chars(), text.Length(), result, overflow) && !overflow;
}

// Values as their own equality has them: texts by value, boxed values by class and bytes, other
// objects by identity.
bool SameValue(System::Object* a, System::Object* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->GetClass() != b->GetClass())
        return false;
    if (a->GetClass() == cv::corlib::String())
        return cv::Str(static_cast<System::String*>(a)) == cv::Str(static_cast<System::String*>(b));
    // Get boxes a value-type field anew on each read, so identity alone would report a change
    // every time. Comparing bytes makes 0.0 and -0.0 different, and a NaN equal to one with the
    // same bits.
    if (IsValueType(a->GetClass()))
        return std::memcmp(cv::Unbox(a), cv::Unbox(b), static_cast<size_t>(a->GetClass()->valueSize)) == 0;
    return false;
}

// All references share one hash: target and name can change during a reference's life, and
// references that Equals finds equal must hash alike.
int32_t SharedReferenceHash()
{
    static const int32_t hash = cv::ElementHash(cv::Str(CV_LIT(u"MemberReference")));
    return hash;
}
}  // namespace

MemberReference* MemberReference::New(VexraEngine::Component* target, cv::Str name)
{
    auto* reference = cv::New<MemberReference>();
    reference->mTarget = target;
    reference->mName = name;
    return reference;
}

void MemberReference::set_target(VexraEngine::Component* value)
{
    mTarget = value;
    Reset();
}

void MemberReference::set_name(cv::Str value)
{
    mName = value;
    Reset();
}

void MemberReference::SetBoth(VexraEngine::Component* target, cv::Str name)
{
    mTarget = target;
    mName = name;
}

void MemberReference::Clear()
{
    mTarget = nullptr;
    mName = cv::Str();
}

void MemberReference::Reset()
{
    mField = nullptr;
    mGetter = nullptr;
    mSetter = nullptr;
}

bool MemberReference::get_isValid() const { return IsLive(mTarget) && !cv::Str::IsNullOrEmpty(mName); }

bool MemberReference::get_isEnabled()
{
    if (!IsLive(mTarget))
        return false;
    if (auto* behaviour = dynamic_cast<VexraEngine::Behaviour*>(mTarget))
        return behaviour->get_enabled();
    return true;
}

bool MemberReference::Cache()
{
    // The old handles go first, so a failed lookup leaves none behind from an earlier target or
    // name.
    Reset();
    if (!get_isValid())
        return false;
    char* name = cv::StringToUTF8Malloc(mName.Get());
    const cv::Field* field = cv::FindField(mTarget->GetClass(), name);
    std::free(name);
    if (field != nullptr && (field->flags & cv::kFieldAttrAccessMask) == cv::kFieldAttrPublic)
        mField = field;
    mGetter = FindAccessor(mTarget->GetClass(), "get_", mName, 0);
    mSetter = FindAccessor(mTarget->GetClass(), "set_", mName, 1);
    return HasHandle();
}

const cv::Class* MemberReference::GetMemberType()
{
    if (!HasHandle())
        Cache();
    if (mGetter != nullptr)
        return mGetter->returnType;
    if (mSetter != nullptr)
        return mSetter->parameters[0];
    if (mField != nullptr)
        return mField->type;
    return cv::corlib::Void();
}

System::Object* MemberReference::Get()
{
    if (!HasHandle() && get_isValid())
        Cache();
    if (mGetter != nullptr || mSetter != nullptr)
    {
        if (mGetter == nullptr)
            return nullptr;
        System::Exception* exception = nullptr;
        System::Object* value =
            mGetter->invoker((mGetter->flags & cv::kMethodStatic) != 0 ? nullptr : mTarget, nullptr, &exception);
        if (exception != nullptr)
            RaiseAgain(exception);
        return value;
    }
    if (mField != nullptr)
    {
        char* address = FieldAddress(mTarget, mField);
        if (IsValueType(mField->type))
            return cv::BoxRaw(mField->type, address);
        System::Object* value;
        std::memcpy(&value, address, sizeof(value));
        return value;
    }
    return nullptr;
}

bool MemberReference::Set(System::Object* value)
{
    if (!HasHandle() && get_isValid())
        Cache();
    if (!HasHandle())
        return false;
    const bool property = mGetter != nullptr || mSetter != nullptr;
    try
    {
        // Null needs no conversion. It zeroes a value-type field, while for a value-type setter
        // Write raises, which the catch below turns into false. A property without a setter skips
        // this branch and ends in false further down.
        if (value == nullptr && (!property || mSetter != nullptr))
        {
            Write(mTarget, property ? nullptr : mField, mSetter, nullptr);
            return true;
        }
        // Conversion replaces a local pointer, so the message below can still name the class of
        // the value that was passed in.
        System::Object* converted = value;
        if (Convert(converted))
        {
            if (mField != nullptr && !property)
                Write(mTarget, mField, nullptr, converted);
            else if (mSetter != nullptr)
                Write(mTarget, nullptr, mSetter, converted);
            else
                return false;
            return true;
        }
    }
    catch (System::Exception*)
    {
        return false;  // a setter that raises: not written
    }
    // Reached only when Convert refused the value: once conversion succeeds, a missing setter
    // gives false without a log line, and so does one that raises.
    if (VexraEngine::Application::get_isPlaying())
    {
        char from[256], to[256];
        cv::GetFullName(value != nullptr ? value->GetClass() : cv::corlib::Object(), from, sizeof(from));
        cv::GetFullName(GetMemberType(), to, sizeof(to));
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("MemberReference: cannot convert "), cv::Str(from),
                                                 cv::Str(" to "), cv::Str(to)}));
    }
    return false;
}

bool MemberReference::Convert(System::Object*& value)
{
    if (!IsLive(mTarget))
        return false;
    const cv::Class* to = GetMemberType();
    // Null suits a reference-type member unchanged: passing the member's type as the source too
    // makes the general overload's first test succeed.
    if (value == nullptr)
        return !IsValueType(to) && Convert(value, to, to);
    return Convert(value, value->GetClass(), to);
}

bool MemberReference::Convert(System::Object*& value, const cv::Class* from, const cv::Class* to)
{
    // Values that already fit pass untouched. This comes before the text case, so a null whose
    // source class is String stays null, while a null of another source class becomes the NullText
    // text.
    if (to == from || to == cv::corlib::Object() || cv::IsSubclassOf(from, to))
        return true;
    if (to == cv::corlib::String())
    {
        value = value != nullptr ? cv::ToText(value).Get() : NullText().Get();
        return true;
    }
    if (value == nullptr)
        return false;
    const bool fromText = from == cv::corlib::String();
    const cv::Str text = fromText ? cv::Str(static_cast<System::String*>(value)) : cv::Str();
    if (to == cv::corlib::Int32())
    {
        if (fromText)
        {
            bool negative = false, overflow = false;
            uint64_t magnitude = 0;
            // The magnitude is parsed without its sign, so the limit depends on the sign:
            // "-2147483648" is accepted and "2147483648" is refused. The negation is done in 64
            // bits because 2147483648 does not fit an int32.
            if (!cv::ParseInteger(text.Chars(), text.Length(), negative, magnitude, overflow) || overflow ||
                magnitude > (negative ? 2147483648ull : 2147483647ull))
                return false;
            value = cv::BoxValue(static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude)));
            return true;
        }
        if (from == cv::corlib::Single())
        {
            value = cv::BoxValue(VexraEngine::Mathf::RoundToInt(cv::UnboxAs<float>(value)));
            return true;
        }
        if (from == cv::corlib::Double())
        {
            // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range test below is
            // written negated so that NaN, which fails both comparisons, is refused before a cast
            // that would be undefined for it.
            const double rounded = std::nearbyint(cv::UnboxAs<double>(value));  // halves to even
            if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
                return false;
            value = cv::BoxValue(static_cast<int32_t>(rounded));
            return true;
        }
        return false;
    }
    if (to == cv::corlib::Single() || to == cv::corlib::Double())
    {
        double number = 0.0;
        if (fromText)
        {
            if (!ParseNumber(text, number))
                return false;
        }
        else if (from == cv::corlib::Double())
            number = cv::UnboxAs<double>(value);
        else if (from == cv::corlib::Single())
            number = cv::UnboxAs<float>(value);
        else if (from == cv::corlib::Int32())
            number = cv::UnboxAs<int32_t>(value);
        else
            return false;
        value = to == cv::corlib::Single() ? cv::BoxValue(static_cast<float>(number)) : cv::BoxValue(number);
        return true;
    }
    return false;
}

bool MemberReference::Equals(System::Object* other)
{
    // Null equals a reference that is not valid, so one with a destroyed target or an empty name
    // compares like no reference at all.
    if (other == nullptr)
        return !get_isValid();
    auto* reference = dynamic_cast<MemberReference*>(other);
    if (reference == nullptr)
        return false;
    return VexraEngine::Object::op_Equality(mTarget, reference->mTarget) && mName == reference->mName;
}

int32_t MemberReference::GetHashCode() const { return SharedReferenceHash(); }

cv::Str MemberReference::ToString()
{
    if (mTarget == nullptr)
        return cv::Str();
    char full[256];
    cv::GetFullName(mTarget->GetClass(), full, sizeof(full));
    const char* type = full;
    // "Game.MemberBinding" is shortened to "MemberBinding"; a name without a dot, or with its only
    // dot in front, is kept whole.
    if (const char* dot = std::strrchr(full, '.'); dot != nullptr && dot - full >= 1)
        type = dot + 1;
    if (cv::Str::IsNullOrEmpty(mName))
        return cv::Concat({cv::Str(type), cv::Str(".[none]")});
    return cv::Concat({cv::Str(type), cv::Str("."), mName});
}

// --- The binding ---------------------------------------------------------------------------------

void MemberBinding::Start()
{
    UpdateTarget();
    if (refresh == StartOnly)
        set_enabled(false);
}

void MemberBinding::Update()
{
    if (refresh == EveryUpdate)
        UpdateTarget();
}

void MemberBinding::LateUpdate()
{
    if (refresh == EveryLateUpdate)
        UpdateTarget();
}

void MemberBinding::FixedUpdate()
{
    if (refresh == EveryFixedUpdate)
        UpdateTarget();
}

void MemberBinding::OnValidate()
{
    // Dropping the handles makes the next access look the member up again, which is needed when
    // target or name was written straight to the fields, past the setters.
    if (source != nullptr)
        source->Reset();
    if (target != nullptr)
        target->Reset();
}

void MemberBinding::UpdateTarget()
{
    if (source == nullptr || target == nullptr || !source->get_isValid() || !target->get_isValid())
        return;
    if (direction == SourceToTarget)
        target->Set(source->Get());
    else if (direction == TargetToSource)
        source->Set(target->Get());
    else if (direction == BothWays && source->GetMemberType() == target->GetMemberType())
    {
        // The source is checked first, so it wins when both sides changed. With lastValue 5,
        // source 5 and target 7, the target's 7 is remembered and written to the source; with
        // source 6 and target 7, the target gets 6. On the first pass lastValue is null, so the
        // source is copied over. The member types must match because SameValue takes a different
        // class for a change.
        System::Object* value = source->Get();
        if (lastValue != nullptr && SameValue(lastValue, value))
        {
            value = target->Get();
            if (!SameValue(lastValue, value))
            {
                lastValue = value;
                source->Set(value);
            }
        }
        else
        {
            lastValue = value;
            target->Set(value);
        }
    }
}
}  // namespace Game
