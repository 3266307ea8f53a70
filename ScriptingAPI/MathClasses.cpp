// The value types' members that are not inline (MathClasses.h): the indexers, which raise, the
// exact comparisons with a boxed value, the hashes and products of matrices, the damped steps
// (which read the frame time) and the text forms. Text forms go through the base library's
// composite formatting in the invariant culture: a '.' before the decimals whatever the process's
// locale says.
#include <cmath>
#include <limits>

#include "Kits/Corvic/Convert.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace ValueMath
{
// Declared [[noreturn]], and the indexers rely on it: they have no return after the call, so the
// element access below their check is reached only with a valid index.
void ThrowIndexOutOfRange(const char* message)
{
    cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(), message));
}
}  // namespace ValueMath

namespace
{
// The value of a boxed T, or null when other is not exactly a boxed T.
template <class T>
const T* BoxedValue(System::Object* other)
{
    // Null is tested first because the class is read through the pointer. The class must match
    // exactly: a boxed Vector4 is no match for a Quaternion, although both hold four floats.
    if (other == nullptr || other->GetClass() != cv::TypeOf<T>())
        return nullptr;
    return static_cast<const T*>(cv::Unbox(other));
}

// The formatting calls take objects, so each float is boxed before it is passed.
System::Object* Box(float value) { return cv::BoxValue(value); }

// The critically damped spring's factor for one step of deltaTime (smoothTime already at least
// 0.0001): omega and 1 / (1 + x + 0.48 x^2 + 0.235 x^3) with x = omega deltaTime.
struct Spring
{
    // The spring's angular frequency, 2 / smoothTime: the shorter the smoothing time, the stiffer
    // the pull.
    float omega;
    // The share of the offset and velocity terms left after the step, close to e^-x. It is 1 for a
    // step of zero length and falls towards 0 as the step grows.
    float k;
};
Spring SpringFor(float smoothTime, float deltaTime)
{
    // Divides by smoothTime, which is why both SmoothDamp forms raise it to 0.0001 before they
    // call this.
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // With smoothTime 0.2 and deltaTime 0.1, omega is 10 and x is 1, so k = 1 / 2.715, about 0.368
    // (e^-1 is also about 0.368). The grouping is part of the result: float sums taken in another
    // order can differ in the last bits.
    return Spring{omega, 1.0f / (((1.0f + x) + x * (x * 0.48f)) + x * (x * (x * 0.235f)))};
}
}  // namespace

// --- Mathf ------------------------------------------------------------------------------------------

float Mathf::Log(float f, float p)
{
    const double a = f, newBase = p;
    // Only NaN differs from itself. A NaN argument is handed back as it came, the value before the
    // base.
    if (a != a)
        return f;
    if (newBase != newBase)
        return p;
    // The logarithm of 1 is 0, so the division below would give an infinity for most f; base 1 is
    // answered with NaN instead.
    if (newBase == 1.0)
        return std::numeric_limits<float>::quiet_NaN();
    // The logarithm of these bases is infinite, and the quotient would come out as 0 for an
    // ordinary f. For f = 1 that zero is the wanted answer, so it is let through to the division.
    if (a != 1.0 && (newBase == 0.0 || newBase == std::numeric_limits<double>::infinity()))
        return std::numeric_limits<float>::quiet_NaN();
    // Log(8, 2) is 2.079 / 0.693 = 3. A negative f or base needs no test of its own, since
    // std::log already gives NaN for it.
    return static_cast<float>(std::log(a) / std::log(newBase));
}

namespace
{
// The first element, replaced by each later one that `better` prefers; 0 for an empty array, a
// null-reference exception for null.
template <class T, class Better>
T Extreme(cv::Array<T>* values, Better better)
{
    // Must come before the length is read through the pointer.
    if (values == nullptr)
        cv::ThrowNullReference();
    if (values->Length() == 0)
        return T(0);
    // Starting from an element rather than from 0 keeps the result right when all values lie on
    // one side of zero: the maximum of {-3, -2} is -2.
    T result = (*values)[0];
    for (int32_t i = 1; i < values->Length(); ++i)
        if (better((*values)[i], result))
            result = (*values)[i];
    return result;
}
}  // namespace

float Mathf::Min(cv::Array<float>* values) { return Extreme(values, [](float a, float b) { return a < b; }); }
int32_t Mathf::Min(cv::Array<int32_t>* values) { return Extreme(values, [](int32_t a, int32_t b) { return a < b; }); }
float Mathf::Max(cv::Array<float>* values) { return Extreme(values, [](float a, float b) { return a > b; }); }

// Works on the offset change = current - target, which the spring shrinks towards 0. From 0 to 10
// at rest, with smoothTime 0.2, deltaTime 0.1 and no speed limit: change is -10, temp is -10,
// output is 10 - 20 x 0.368 = 2.63 and the new velocity is 100 x 0.368 = 36.8.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    smoothTime = Max(0.0001f, smoothTime);
    const Spring spring = SpringFor(smoothTime, deltaTime);
    float change = current - target;
    // Keeps the caller's target for the overshoot test, because target itself is moved below when
    // the offset is limited.
    const float goal = target;
    const float maxChange = smoothTime * maxSpeed;
    // With smoothTime 0.2 and maxSpeed 5 the offset is held to -1..1, so a move from 0 to 10 aims
    // at 1 in this step. An infinite maxSpeed makes the limits infinite and changes nothing.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + spring.omega * change) * deltaTime;
    float output = target + (change + temp) * spring.k;
    // True when the step has reached or passed the goal: going up, output is above it; going down,
    // output is not above it. The result is then pinned to the goal so that the spring cannot
    // swing past.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        currentVelocity = (goal - goal) / deltaTime;
    }
    else
        currentVelocity = (currentVelocity - spring.omega * temp) * spring.k;
    return output;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                      Time::get_deltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
{
    // The called form aims at current plus the shorter difference: from 350 to 10 the difference
    // is 20, so it moves towards 370. The result is not wrapped back below 360.
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                           Time::get_deltaTime());
}

// --- Vectors ----------------------------------------------------------------------------------------

float Vector2::get_Item(const Vector2f& v, int32_t index)
{
    // The unsigned cast turns -1 into 4294967295, so a single comparison rejects negative indexes
    // as well as those that are too large. The other indexers use the same test.
    if (static_cast<uint32_t>(index) >= 2u)
        ValueMath::ThrowIndexOutOfRange("Vector2 has only the indexes 0 and 1.");
    return index == 0 ? v.x : v.y;
}
void Vector2::set_Item(Vector2f* v, int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 2u)
        ValueMath::ThrowIndexOutOfRange("Vector2 has only the indexes 0 and 1.");
    (index == 0 ? v->x : v->y) = value;
}
bool Vector2::Equals(const Vector2f& v, System::Object* other)
{
    const Vector2f* boxed = BoxedValue<Vector2f>(other);
    // The null test guards the dereference; the call then picks the overload for two values, which
    // compares exactly.
    return boxed != nullptr && Equals(v, *boxed);
}
cv::Str Vector2::ToString(const Vector2f& v)
{
    // F2 prints two decimals: (1, 2.5) becomes "(1.00, 2.50)".
    return cv::StringFormat(CV_LIT(u"({0:F2}, {1:F2})"), Box(v.x), Box(v.y));
}

float Vector3::get_Item(const Vector3f& v, int32_t index)
{
    if (static_cast<uint32_t>(index) >= 3u)
        ValueMath::ThrowIndexOutOfRange("Vector3 has only the indexes 0 to 2.");
    // Steps through memory from x, so x, y and z must stay adjacent floats in this order in the
    // record.
    return (&v.x)[index];
}
void Vector3::set_Item(Vector3f* v, int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 3u)
        ValueMath::ThrowIndexOutOfRange("Vector3 has only the indexes 0 to 2.");
    (&v->x)[index] = value;
}
bool Vector3::Equals(const Vector3f& v, System::Object* other)
{
    const Vector3f* boxed = BoxedValue<Vector3f>(other);
    return boxed != nullptr && Equals(v, *boxed);
}
cv::Str Vector3::ToString(const Vector3f& v)
{
    return cv::StringFormat(CV_LIT(u"({0:F2}, {1:F2}, {2:F2})"), Box(v.x), Box(v.y), Box(v.z));
}

// The scalar spring applied to a vector, with two differences: the speed limit acts on the length
// of the offset, not on each component, and the overshoot test is a dot product.
Vector3f Vector3::SmoothDamp(const Vector3f& current, Vector3f target, Vector3f& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime)
{
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const Spring spring = SpringFor(smoothTime, deltaTime);
    Vector3f change = op_Subtraction(current, target);
    const Vector3f goal = target;
    // Shortens the offset without turning it: (3, 4, 0) with a limit of 1 becomes (0.6, 0.8, 0).
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = op_Subtraction(current, change);
    const Vector3f temp = op_Multiply(op_Addition(currentVelocity, op_Multiply(spring.omega, change)), deltaTime);
    // Has to follow the computation of temp, which needs the velocity from before this step.
    currentVelocity = op_Multiply(op_Subtraction(currentVelocity, op_Multiply(spring.omega, temp)), spring.k);
    Vector3f output = op_Addition(target, op_Multiply(op_Addition(change, temp), spring.k));
    // Positive when output lies beyond the goal as seen from current. From x = 0 to x = 10, an
    // output of 10.5 gives 10 x 0.5 = 5 and is pinned; an output of 9 gives -10 and is kept.
    if (Dot(op_Subtraction(goal, current), op_Subtraction(output, goal)) > 0.0f)
    {
        output = goal;
        // output has just been set to goal, so the difference is zero and the velocity is cleared.
        currentVelocity = op_Division(op_Subtraction(output, goal), deltaTime);
    }
    return output;
}

Vector3f Vector3::SmoothDamp(const Vector3f& current, const Vector3f& target, Vector3f& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                      Time::get_deltaTime());
}

float Vector4::get_Item(const Vector4f& v, int32_t index)
{
    if (static_cast<uint32_t>(index) >= 4u)
        ValueMath::ThrowIndexOutOfRange("Vector4 has only the indexes 0 to 3.");
    return (&v.x)[index];
}
void Vector4::set_Item(Vector4f* v, int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 4u)
        ValueMath::ThrowIndexOutOfRange("Vector4 has only the indexes 0 to 3.");
    (&v->x)[index] = value;
}
bool Vector4::Equals(const Vector4f& v, System::Object* other)
{
    const Vector4f* boxed = BoxedValue<Vector4f>(other);
    return boxed != nullptr && Equals(v, *boxed);
}
namespace
{
// The one text form of Vector4 and Quaternion.
cv::Str FourComponents(float x, float y, float z, float w)
{
    return cv::StringFormat(CV_LIT(u"({0:F2}, {1:F2}, {2:F2}, {3:F2})"), Box(x), Box(y), Box(z), Box(w));
}
}  // namespace
cv::Str Vector4::ToString(const Vector4f& v) { return FourComponents(v.x, v.y, v.z, v.w); }

// --- Quaternion, Matrix4x4 -------------------------------------------------------------------------

bool Quaternion::Equals(const Quaternionf& q, System::Object* other)
{
    const Quaternionf* boxed = BoxedValue<Quaternionf>(other);
    return boxed != nullptr && Equals(q, *boxed);
}
cv::Str Quaternion::ToString(const Quaternionf& q) { return FourComponents(q.x, q.y, q.z, q.w); }

float Matrix4x4::get_Item(const Matrix4x4f& m, int32_t index)
{
    if (static_cast<uint32_t>(index) >= 16u)
        ValueMath::ThrowIndexOutOfRange("Matrix4x4 has only the indexes 0 to 15.");
    // Storage runs down the columns: index 4 is row 0 of column 1, not row 1 of column 0.
    return m.m_Data[index];
}
void Matrix4x4::set_Item(Matrix4x4f* m, int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 16u)
        ValueMath::ThrowIndexOutOfRange("Matrix4x4 has only the indexes 0 to 15.");
    m->m_Data[index] = value;
}

// Each element is a row of l times a column of r, so the product applied to a column vector
// applies r first. Element 12 (row 0, column 3) is l0 r12 + l4 r13 + l8 r14 + l12 r15.
Matrix4x4f Matrix4x4::op_Multiply(const Matrix4x4f& l, const Matrix4x4f& r)
{
    Matrix4x4f result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m_Data[row + column * 4] = l.m_Data[row] * r.m_Data[column * 4] + l.m_Data[row + 4] * r.m_Data[column * 4 + 1] +
                                              l.m_Data[row + 8] * r.m_Data[column * 4 + 2] +
                                              l.m_Data[row + 12] * r.m_Data[column * 4 + 3];
    return result;
}

bool Matrix4x4::Equals(const Matrix4x4f& m, System::Object* other)
{
    const Matrix4x4f* boxed = BoxedValue<Matrix4x4f>(other);
    if (boxed == nullptr)
        return false;
    for (int32_t column = 0; column < 4; ++column)
        if (!Vector4::Equals(GetColumn(m, column), GetColumn(*boxed, column)))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode(const Matrix4x4f& m)
{
    // The columns' hashes are shifted by different amounts, so the same columns in another order
    // generally give another hash.
    return Vector4::GetHashCode(GetColumn(m, 0)) ^ (Vector4::GetHashCode(GetColumn(m, 1)) << 2) ^
           (Vector4::GetHashCode(GetColumn(m, 2)) >> 2) ^ (Vector4::GetHashCode(GetColumn(m, 3)) >> 1);
}

cv::Str Matrix4x4::ToString(const Matrix4x4f& m)
{
    // Turns column storage into reading order: row 0, column 1 is stored at index 4 and goes to
    // slot 1, the second number of the first printed line.
    System::Object* elements[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            elements[row * 4 + column] = Box(m.m_Data[row + column * 4]);
    // Tabs separate the columns, and every row ends in a newline, the last one too.
    return cv::StringFormatObjects(CV_LIT(u"{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                          u"{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n"),
                                   elements, 16);
}

// --- Colours, rectangles, bounds, rays --------------------------------------------------------------

bool Color::Equals(const ColorRGBAf& c, System::Object* other)
{
    const ColorRGBAf* boxed = BoxedValue<ColorRGBAf>(other);
    return boxed != nullptr && Equals(c, *boxed);
}
cv::Str Color::ToString(const ColorRGBAf& c)
{
    return cv::StringFormat(CV_LIT(u"RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})"), Box(c.r), Box(c.g), Box(c.b), Box(c.a));
}

cv::Str Color32::ToString(const ColorRGBA32& c)
{
    // The channels are boxed as the integers they are and printed without a format: 255 stays
    // "255".
    return cv::StringFormat(CV_LIT(u"RGBA({0}, {1}, {2}, {3})"), cv::BoxValue(c.r), cv::BoxValue(c.g), cv::BoxValue(c.b),
                            cv::BoxValue(c.a));
}

bool Rect::Equals(const Rectf& r, System::Object* other)
{
    const Rectf* boxed = BoxedValue<Rectf>(other);
    return boxed != nullptr && Equals(r, *boxed);
}
cv::Str Rect::ToString(const Rectf& r)
{
    return cv::StringFormat(CV_LIT(u"(x {0:F2}, y {1:F2}, width {2:F2}, height {3:F2})"), Box(r.x), Box(r.y), Box(r.width),
                            Box(r.height));
}

bool Bounds::Equals(const AABB& b, System::Object* other)
{
    const AABB* boxed = BoxedValue<AABB>(other);
    return boxed != nullptr && Equals(b, *boxed);
}
cv::Str Bounds::ToString(const AABB& b)
{
    // The vectors are formatted first and inserted as text, so the two decimals come from
    // Vector3's form. The extents are printed, not the size: a box of size (2, 2, 2) shows (1.00,
    // 1.00, 1.00).
    return cv::StringFormat(CV_LIT(u"Center: {0}, Extents: {1}"), Vector3::ToString(b.m_Center).Get(),
                            Vector3::ToString(b.m_Extent).Get());
}

cv::Str RayValue::ToString(const ::Ray& ray)
{
    return cv::StringFormat(CV_LIT(u"Origin: {0}, Direction: {1}"), Vector3::ToString(ray.m_Origin).Get(),
                            Vector3::ToString(ray.m_Direction).Get());
}

// --- Attributes, RectOffset's text ---------------------------------------------------------------------

RangeAttribute* RangeAttribute::Create(float min, float max)
{
    // The object starts with both limits 0 and is then filled; the limits are stored as given,
    // with no check that min is below max.
    RangeAttribute* attribute = cv::New<RangeAttribute>();
    attribute->min = min;
    attribute->max = max;
    return attribute;
}

cv::Str RectOffset::ToString()
{
    return cv::StringFormat(CV_LIT(u"RectOffset (l:{0} r:{1} t:{2} b:{3})"), cv::BoxValue(get_left()), cv::BoxValue(get_right()),
                            cv::BoxValue(get_top()), cv::BoxValue(get_bottom()));
}

void RegisterMathAttributeClasses(cv::Image* image)
{
    // Each attribute class needs its row here to be registered with the image; the last one lives
    // in the nested Serialization namespace.
    cv::RegisterClass<RangeAttribute>(image);
    cv::RegisterClass<PropertyAttribute>(image);
    cv::RegisterClass<FieldGapAttribute>(image);
    cv::RegisterClass<EngineMemberMarkAttribute>(image);
    cv::RegisterClass<ComponentClassMarkAttribute>(image);
    cv::RegisterClass<Serialization::FormerlySerializedAsAttribute>(image);
}
}  // namespace VexraEngine

namespace VexraEngine::Serialization
{
FormerlySerializedAsAttribute* FormerlySerializedAsAttribute::Create(cv::Str oldName)
{
    // Creates the attribute and then sets the name, which get_oldName hands back unchanged.
    FormerlySerializedAsAttribute* attribute = cv::New<FormerlySerializedAsAttribute>();
    attribute->m_oldName = oldName;
    return attribute;
}
}  // namespace VexraEngine::Serialization
