#pragma once
// Conversions between the three forms of a rotation (quaternion, rotation matrix, Euler angles in
// radians with a rotation order), rotations built from directions, and interpolation of rotations
// and directions.
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// The sequence in which the three axis rotations are applied, the first letter acting first.
// With qx, qy, qz the rotations about the single axes, the quaternion of an order is the product
// shown (the rightmost acts first).
enum RotationOrder : int
{
    kOrderXYZ = 0, // qz * qy * qx
    kOrderXZY = 1, // qy * qz * qx
    kOrderYZX = 2, // qx * qz * qy
    kOrderYXZ = 3, // qz * qx * qy
    kOrderZXY = 4, // qy * qx * qz: the order scripts see, and the default of a new curve
    kOrderZYX = 5, // qx * qy * qz
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

inline bool IsValidRotationOrder(int order) { return order >= 0 && order < kRotationOrderCount; }

// Euler angles (radians) to a quaternion. An order outside 0-5 gives the identity.
Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order = kOrderDefault);
// Quaternion (not normalised here) to Euler angles (radians). Near the gimbal lock of the order
// (the middle rotation at +-90 degrees) the first of the two outer angles that would be ambiguous
// is set to 0 and the other carries the whole rotation. An order outside 0-5 gives (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order = kOrderDefault);

// Rotation of angle radians about a unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

// Rotation matrices of a quaternion (not normalised here); the 4x4 form has no translation.
Matrix3x3f QuaternionToMatrix3x3(const Quaternionf& q);
Matrix4x4f QuaternionToMatrix4x4(const Quaternionf& q);
// Unit quaternion of a rotation matrix (the upper-left 3x3 of a 4x4).
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf Matrix4x4ToQuaternion(const Matrix4x4f& m);

// Spherical interpolation along the shortest arc; t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// Rotation taking the unit vector from onto the unit vector to.
Matrix3x3f FromToRotation(const Vector3f& from, const Vector3f& to);
Quaternionf FromToQuaternionUnit(const Vector3f& from, const Vector3f& to);
// As FromToQuaternionUnit for vectors of any length; the identity when either is shorter than
// 1e-5.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);

// Rotation whose z axis looks along view with its y axis towards up. A zero view or an up
// parallel to view gives the identity and false; when the basis cannot be made orthonormal the
// output is not written and false is returned.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// As LookRotationToMatrix; on false the quaternion is not written.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out);
// LookRotationToQuaternion with up the y axis, built straight from the heading's half angles (no
// matrix, one normalisation): the same rotation with the same sign, to rounding. False, with out
// not written, for a heading that is about zero, about vertical, huge or not a number: those take
// the general form.
bool HeadingToQuaternion(const Vector3f& view, Quaternionf& out);

// Makes normal unit length ((1, 0, 0) when it is about zero) and tangent a unit vector
// perpendicular to it.
void OrthoNormalize(Vector3f& normal, Vector3f& tangent);
// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVector(const Vector3f& n);

// Rotates a towards b by t along the arc between their directions, blending their lengths.
Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t);

// Unit vector of v that survives tiny components (at most 1e-5 counts as 0); invOriginalLength
// receives 1 / |v|. A zero vector gives (0, 1, 0) and an inverse length of 0.
Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength);
