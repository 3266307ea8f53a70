#pragma once
// Affine transforms of the plane: the rotations views and view-controller transitions are
// expressed in.
//
//     uikit::AffineTransform quarter = uikit::MakeRotation(M_PI / 2);   // (1, 0) -> (0, 1)
//
// Plain values; any thread.
namespace uikit
{
// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

AffineTransform MakeRotation(double radians);
AffineTransform Concat(const AffineTransform& first, const AffineTransform& then);
// A transform that cannot be inverted comes back as it is.
AffineTransform Invert(const AffineTransform& t);
}  // namespace uikit
