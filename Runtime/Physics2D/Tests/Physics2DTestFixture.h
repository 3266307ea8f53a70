#pragma once
// A type registry with the 2D physics settings, the 2D world started, and a settings object
// produced into manager slot 16; TearDown ends the world and the registry.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Serialize/FieldNameConversion.h"

class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), Physics2DSettings::MakeRegistration(19));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        Physics2DSettings::InitializeClass();
        m_Settings = Object::Produce<Physics2DSettings>();
        SetGameManager(kPhysics2DSettings, m_Settings);
    }
    void TearDown() override
    {
        SetGameManager(kPhysics2DSettings, nullptr);
        Object::Delete(m_Settings);
        Physics2DSettings::CleanupClass();
        ClearFieldNameConversions();
        TypeRegistryCleanup();
    }

public:
    static b2World& World() { return *Physics2DWorld::GetWorld(); }

    // A body of the type with one unit box, at (x, y).
    static b2Body* MakeBoxBody(b2BodyType type, float x, float y, bool sensor = false)
    {
        b2BodyDef definition;
        definition.type = type;
        definition.position.Set(x, y);
        b2Body* body = World().CreateBody(&definition);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.isSensor = sensor;
        body->CreateFixture(&fixture);
        return body;
    }

protected:
    Physics2DSettings* m_Settings = nullptr;
};
