// The managed logic of the engine-object wrappers: Object's equality and copies, the component
// searches that go through a component's game object, the array views of the searches, and
// Transform's Euler and direction properties, movement overloads and child enumerator. Everything
// native is one row of the class's member list (EngineMembers.cpp).
#include <cstring>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// --- Camera -------------------------------------------------------------------------------------------

void Camera::CalculateFrustumCorners(const Rectf& viewport, float z, int32_t eye, cv::Array<Vector3f>* outCorners)
{
    // The null test has to come first, because Length is read through the same pointer. A length
    // of 3 is refused and 4 or more passes.
    if (outCorners == nullptr || outCorners->Length() < 4)
    {
        System::Exception* error =
            outCorners == nullptr
                ? cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.")
                : cv::NewException(System::ArgumentException::StaticClass(), "outCorners minimum size is 4");
        // Either exception carries the parameter's name, so it is set once here, before the throw.
        error->paramName = CV_LIT(u"outCorners");
        cv::Throw(error);
    }
    CalculateFrustumCornersInternal(viewport, z, eye, outCorners);
}

// --- Object -------------------------------------------------------------------------------------------

int32_t Object::GetHashCode() const noexcept
{
    // The collector does not move objects: the address is the identity.
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    // Folds the upper half of the address into the lower one, so both count in the 32-bit result:
    // 0x120000010 gives 0x20000010 ^ 0x1 = 0x20000011.
    return static_cast<int32_t>(static_cast<uint32_t>(address ^ (address >> 32)));
}

bool Object::Equals(System::Object* other)
{
    Object* engineObject = cv::As<Object>(other);
    // The cast also gives null for an object of a foreign class. Without this exit a dead wrapper
    // would compare equal to such an object, since CompareBaseObjects would see only null.
    if (other != nullptr && engineObject == nullptr)
        return false;
    return CompareBaseObjects(this, engineObject);
}

void Object::EnsureArgumentNotNull(const Object* argument, const char* message)
{
    if (argument == nullptr)
        cv::ThrowByName("System", "ArgumentException", message);
}

Object* Object::Instantiate(Object* original)
{
    EnsureArgumentNotNull(original, kNullSourceText);
    return Internal_CloneSingle(original);
}

Object* Object::Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace)
{
    // A null or destroyed parent: the plain copy, the source unchecked (the engine refuses null).
    if (op_Equality(parent, nullptr))
        return Internal_CloneSingle(original);
    // Reached only with a live parent, so the source is checked on this path alone.
    EnsureArgumentNotNull(original, kNullSourceText);
    return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
}

Object* Object::Instantiate(Object* original, const Vector3f& position, const Quaternionf& rotation)
{
    EnsureArgumentNotNull(original, kNullSourceText);
    // Tests the object's class, so script objects of derived classes are refused too, before
    // anything is copied.
    if (cv::As<ScriptableObject>(original) != nullptr)
        cv::ThrowByName("System", "ArgumentException", kScriptObjectPlacedText);
    const Vector3f at = position;
    const Quaternionf turned = rotation;
    return Internal_InstantiateSingle(original, at, turned);
}

Object* Object::Instantiate(Object* original, const Vector3f& position, const Quaternionf& rotation,
                            Transform* parent)
{
    const Vector3f at = position;
    const Quaternionf turned = rotation;
    // op_Equality also holds for a destroyed parent, whose wrapper is not null itself. A plain
    // pointer test would send it on to the parented call.
    if (op_Equality(parent, nullptr))
        return Internal_InstantiateSingle(original, at, turned);
    EnsureArgumentNotNull(original, kNullSourceText);
    return Internal_InstantiateSingleWithParent(original, parent, at, turned);
}

Object* Object::FindObjectOfType(System::Type* type)
{
    cv::Array<Object*>* found = FindObjectsOfType(type);
    // Covers a missing array as well as an empty one before element 0 is read.
    return found != nullptr && found->Length() > 0 ? (*found)[0] : nullptr;
}

// --- GameObject and Component ---------------------------------------------------------------------------

namespace
{
// A search's array as components: null stays null; an array of anything but components is refused
// as the base library's cast would refuse it.
cv::Array<Component*>* AsComponentArray(System::Object* result)
{
    if (result == nullptr)
        return nullptr;
    const cv::Class* klass = result->GetClass();
    // The element class decides, not the elements: an array of a class derived from Component
    // passes even when empty. The array flag is tested first, then the element class for null,
    // before the subclass test uses it.
    if ((klass->flags & cv::kClassArray) == 0 || klass->elementClass == nullptr ||
        !cv::IsSubclassOf(klass->elementClass, Component::StaticClass(), false))
        cv::ThrowByName("System", "InvalidCastException", "Specified cast is not valid.");
    return static_cast<cv::Array<Component*>*>(result);
}

// Gives the searches and tag accessors below a reference they can call through at once. Only a
// null reference raises here; a non-null wrapper is passed on without looking at its native
// object.
GameObject& OwnerOf(Component* component)
{
    GameObject* gameObject = component->get_gameObject();
    if (gameObject == nullptr)
        cv::ThrowNullReference();
    return *gameObject;
}
}  // namespace

void GameObject::Construct(cv::Str name, cv::Array<System::Type*>* components)
{
    Internal_CreateGameObject(this, name);
    if (components == nullptr)
        cv::ThrowNullReference();
    // Components are added in array order and the returned wrappers are dropped. A type listed
    // twice is requested twice.
    for (int32_t i = 0; i < components->Length(); ++i)
        Internal_AddComponentWithType((*components)[i]);
}

cv::Array<Component*>* GameObject::GetComponents(System::Type* type)
{
    // Searches this object only, with the inactive flag fixed to true. The null last argument
    // stands where the list forms pass their list, so here the found components come back as the
    // result.
    return AsComponentArray(GetComponentsInternal(type, false, false, true, false, nullptr));
}

cv::Array<Component*>* GameObject::GetComponentsInChildren(System::Type* type, bool includeInactive)
{
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

cv::Array<Component*>* GameObject::GetComponentsInParent(System::Type* type, bool includeInactive)
{
    // Differs from the child search only in the fifth argument, which turns the search towards the
    // parents.
    return AsComponentArray(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

System::Object* Component::GetComponent(System::Type* type) { return OwnerOf(this).GetComponent(type); }

System::Object* Component::GetComponentInChildren(System::Type* type, bool includeInactive)
{
    return OwnerOf(this).GetComponentInChildren(type, includeInactive);
}

cv::Array<Component*>* Component::GetComponentsInChildren(System::Type* type, bool includeInactive)
{
    return OwnerOf(this).GetComponentsInChildren(type, includeInactive);
}

System::Object* Component::GetComponentInParent(System::Type* type)
{
    return OwnerOf(this).GetComponentInParent(type);
}

cv::Array<Component*>* Component::GetComponentsInParent(System::Type* type, bool includeInactive)
{
    return OwnerOf(this).GetComponentsInParent(type, includeInactive);
}

cv::Array<Component*>* Component::GetComponents(System::Type* type) { return OwnerOf(this).GetComponents(type); }

cv::Str Component::get_tag() { return OwnerOf(this).get_tag(); }

void Component::set_tag(cv::Str tag) { OwnerOf(this).set_tag(tag); }

// --- Transform ----------------------------------------------------------------------------------------

namespace
{
// Pi / 180, for the axis form of Rotate, whose native call takes radians; Quaternion::Euler is
// given degrees unconverted.
constexpr float kDegToRad = 0.0174532924f;
}  // namespace

// The angles are computed from the quaternion on each read, so they need not be the numbers last
// set: 370 degrees about one axis is the same orientation as 10.
Vector3f Transform::get_eulerAngles() { return Quaternion::get_eulerAngles(get_rotation()); }
void Transform::set_eulerAngles(Vector3f value) { set_rotation(Quaternion::Euler(value)); }
Vector3f Transform::get_localEulerAngles() { return Quaternion::get_eulerAngles(get_localRotation()); }
void Transform::set_localEulerAngles(Vector3f value) { set_localRotation(Quaternion::Euler(value)); }

Vector3f Transform::get_right() { return Quaternion::op_Multiply(get_rotation(), Vector3f(1.0f, 0.0f, 0.0f)); }
Vector3f Transform::get_up() { return Quaternion::op_Multiply(get_rotation(), Vector3f(0.0f, 1.0f, 0.0f)); }
// The new rotation is built from the world's up axis alone and replaces the old one, so an earlier
// turn about the up axis is not kept.
void Transform::set_up(Vector3f value) { set_rotation(Quaternion::FromToRotation(Vector3f(0.0f, 1.0f, 0.0f), value)); }
Vector3f Transform::get_forward() { return Quaternion::op_Multiply(get_rotation(), Vector3f(0.0f, 0.0f, 1.0f)); }
void Transform::set_forward(Vector3f value) { SetForwardInternal(value); }

void Transform::set_parent(Transform* value)
{
    // RectTransform is final, so comparing the exact class is enough. The warning does not stop
    // the parent from being set below.
    if (GetClass() == RectTransform::StaticClass())
        Debug::LogWarning(cv::Str(kRectParentWarning), this);
    set_parentInternal(value);
}

void Transform::Translate(const Vector3f& translation, Space relativeTo)
{
    const Vector3f from = get_position();
    // Any value other than World counts as Self. For a transform at (5, 0, 0) turned 90 degrees
    // about y, the step (0, 0, 1) becomes (1, 0, 0) and the new position is (6, 0, 0).
    const Vector3f step = relativeTo != Space::World ? TransformDirection(translation) : translation;
    set_position(from + step);
}

void Transform::Rotate(const Vector3f& eulerAngles, Space relativeTo)
{
    const Quaternionf turn = Quaternion::Euler(eulerAngles);
    if (relativeTo == Space::Self)
    {
        // With the turn as the right-hand factor it applies before the existing local rotation,
        // and so about the transform's own axes. Swapping the factors would turn about the
        // parent's axes.
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), turn));
        return;
    }
    // The turn about the world's axes: r * (Inverse(r) * turn * r), r read for each use.
    const Quaternionf outer = get_rotation();
    const Quaternionf inverse = Quaternion::Inverse(get_rotation());
    const Quaternionf inner = get_rotation();
    // For a unit rotation r the leading r * Inverse(r) cancels and turn * r remains: the turn
    // applies after the current rotation, hence about the world's axes.
    set_rotation(Quaternion::op_Multiply(outer, Quaternion::op_Multiply(Quaternion::op_Multiply(inverse, turn), inner)));
}

void Transform::Rotate(const Vector3f& axis, float angle, Space relativeTo)
{
    // The native call is given a world axis in both cases, so an axis in the transform's own frame
    // is converted first.
    const Vector3f worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
    // An angle of 90 is passed on as about 1.5708.
    RotateAroundInternal(worldAxis, angle * kDegToRad);
}

void Transform::LookAt(Transform* target, const Vector3f& worldUp)
{
    // The truth test must precede get_position, which needs a target with a live native object.
    if (op_Implicit(target))
        LookAt(target->get_position(), worldUp);
}

TransformEnumerator* Transform::GetEnumerator()
{
    // Each call makes a new enumerator with its own index, so nested loops over the same transform
    // do not disturb each other.
    TransformEnumerator* enumerator = cv::New<TransformEnumerator>();
    enumerator->Construct(this);
    return enumerator;
}

Transform::ChildIterator Transform::begin()
{
    TransformEnumerator* enumerator = GetEnumerator();
    // The enumerator starts before the first child, so begin takes the first step itself. Without
    // children, more is false at once and begin equals end. With two children the index runs 0, 1,
    // 2 and the step to 2 ends the loop.
    return {enumerator, enumerator->MoveNext()};
}

// The cast is unchecked and relies on get_Current returning what GetChild gave.
Transform* Transform::ChildIterator::operator*() const { return static_cast<Transform*>(enumerator->get_Current()); }

Transform::ChildIterator& Transform::ChildIterator::operator++()
{
    // Copies of an iterator share one enumerator, so advancing one moves the child that the others
    // read. The iteration is single-pass.
    more = enumerator->MoveNext();
    return *this;
}

bool TransformEnumerator::MoveNext()
{
    const int32_t count = cv::Ref<Transform>(outer)->get_childCount();
    // The index advances even when the result is false, so after the last child it lies outside
    // the range until Reset. Because the count is fresh, children added during a loop are still
    // reached.
    return ++currentIndex < count;
}

// The index goes to GetChild unchecked, so a successful MoveNext has to come before each first
// read.
System::Object* TransformEnumerator::get_Current() { return cv::Ref<Transform>(outer)->GetChild(currentIndex); }
}  // namespace VexraEngine
