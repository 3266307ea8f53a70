/*
 * Builds, chains and inverts plane affine transforms as plain values, with no shared state.
 */
#include "Kits/UIKit/Transform.h"

#include <cmath>

namespace uikit
{
AffineTransform MakeRotation(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// t1 acts first: a move by (1, 0), then a quarter turn, gives translation (0, 1).
AffineTransform Concat(const AffineTransform& t1, const AffineTransform& t2)
{
    return {t1.a * t2.a + t1.b * t2.c,         t1.a * t2.b + t1.b * t2.d,          t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,         t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform Invert(const AffineTransform& t)
{
    const double det = t.a * t.d - t.b * t.c;
    if (det == 0)
        return t;
    const double a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
    // The inverse's linear part undoes the translation: scale 2 with tx 6 gives tx -3.
    return {a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}
}  // namespace uikit
