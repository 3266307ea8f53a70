#pragma once
// The mass rule of the 2D rigid bodies, applied over Box2D's own computation with
// b2Body::SetMassData: a dynamic body's mass is the component's, or the sum of its fixtures'
// masses under auto mass, and the shapes' inertia is scaled to that mass.
//
//     float mass = component.mass;
//     ApplyBodyMassRule(*body, component.useAutoMass, mass);   // mass written back under auto mass
//
// Triggers and fixtures of density 0 add no mass. Main thread.
class b2Body;

constexpr float kMinimumBodyMass = 1e-4f;
constexpr float kMaximumBodyMass = 1e6f;

// A body that is not dynamic gets no mass. Under auto mass, mass receives the fixtures' total
// (1 when they have none), clamped to the range above.
void ApplyBodyMassRule(b2Body& body, bool useAutoMass, float& mass);
