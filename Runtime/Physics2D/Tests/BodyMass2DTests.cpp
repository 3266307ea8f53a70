/*
 * Checks how ApplyBodyMassRule sets mass, centre and inertia on bodies built directly in a Box2D
 * world that is never stepped. AddBox supplies unit boxes, whose density equals their mass, so
 * expected totals can be added by hand. The rule's last argument works both ways: automatic mass
 * writes its result there, while a given mass is read from it.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include "Runtime/Physics2D/BodyMass2D.h"

namespace
{
// A unit box (area 1) of the density centred at (x, 0).
void AddBox(b2Body& body, float density, float x, bool sensor = false)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f, b2Vec2(x, 0.0f), 0.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = density;
    fixture.isSensor = sensor;
    body.CreateFixture(&fixture);
}

class BodyMass2DTest : public ::testing::Test
{
protected:
    b2Body& Make(b2BodyType type = b2_dynamicBody, bool fixedRotation = false)
    {
        b2BodyDef definition;
        definition.type = type;
        definition.fixedRotation = fixedRotation;
        return *m_World.CreateBody(&definition);
    }
    b2World m_World{b2Vec2(0.0f, -9.81f)};
};

TEST_F(BodyMass2DTest, AutoMassIsTheTotalOfTheSolidFixturesAndOneWithoutAny)
{
    b2Body& body = Make();
    // The solid boxes weigh 1 + 2 + 0 = 3; counting the sensor too would give 10 and pull the
    // centre to x = 0.1.
    AddBox(body, 1.0f, -1.0f);
    AddBox(body, 2.0f, 1.0f);
    AddBox(body, 7.0f, 0.0f, true);   // a trigger adds nothing
    AddBox(body, 0.0f, 3.0f);
    float mass = 42.0f;
    ApplyBodyMassRule(body, true, mass);
    EXPECT_FLOAT_EQ(mass, 3.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0f);
    EXPECT_NEAR(body.GetLocalCenter().x, 1.0f / 3.0f, 1e-6f);   // (-1 * 1 + 1 * 2) / 3

    // The variable still holds 3 here, so reading 1 afterwards shows that the fallback is written
    // out as well as set on the body.
    b2Body& empty = Make();
    ApplyBodyMassRule(empty, true, mass);
    EXPECT_EQ(mass, 1.0f);
    EXPECT_EQ(empty.GetMass(), 1.0f);
    EXPECT_EQ(empty.GetInertia(), 1.0f);
}

TEST_F(BodyMass2DTest, AGivenMassKeepsTheShapesInertiaScaledToIt)
{
    b2Body& body = Make();
    AddBox(body, 1.0f, 0.0f);
    float mass = 5.0f;
    ApplyBodyMassRule(body, false, mass);
    EXPECT_EQ(mass, 5.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 5.0f);
    EXPECT_NEAR(body.GetInertia(), 5.0f / 6.0f, 1e-5f);   // m (w^2 + h^2) / 12 of a unit square

    b2Body& offCentre = Make();
    AddBox(offCentre, 2.0f, 2.0f);
    // The density gives this box mass 2, so its inertia is scaled by 5 / 2, ending at 5/6 + 20,
    // about 20.83.
    ApplyBodyMassRule(offCentre, false, mass);
    // Box2D's inertia is about the body origin: the centred part plus m |c|^2.
    EXPECT_NEAR(offCentre.GetInertia(), 5.0f / 6.0f + 5.0f * 4.0f, 1e-4f);

    b2Body& fixed = Make(b2_dynamicBody, true);
    AddBox(fixed, 1.0f, 0.0f);
    ApplyBodyMassRule(fixed, false, mass);
    EXPECT_FLOAT_EQ(fixed.GetMass(), 5.0f);
    EXPECT_EQ(fixed.GetInertia(), 0.0f);

    b2Body& kinematic = Make(b2_kinematicBody);
    AddBox(kinematic, 1.0f, 0.0f);
    // Box2D gives kinematic bodies no mass, so the caller's 7 must survive even with automatic
    // mass requested.
    float untouched = 7.0f;
    ApplyBodyMassRule(kinematic, true, untouched);
    EXPECT_EQ(kinematic.GetMass(), 0.0f);
    EXPECT_EQ(untouched, 7.0f);
}
}  // namespace
