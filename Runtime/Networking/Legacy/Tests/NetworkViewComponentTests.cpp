// The network view component over two managers on loopback: it enters its manager's lists only
// while enabled and only with an id, its observed transform reaches the mirror, and network
// instantiation clones prefabs with their views on both sides and destroys the clones on both.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/Tests/NetworkTestClasses.h"
#include "Runtime/Networking/Legacy/Tests/NetworkUpdateLoop.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
double gViewClock = 0;
double ViewClock() { return gViewClock; }
void IgnoreMessage(void*, const char*, bool, int32_t) {}

class NetworkViewComponentTest : public ::testing::Test
{
protected:
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;

    void SetUp() override
    {
        StartNetworkObjects();
        for (NetworkManager** side : {&server, &client})
        {
            *side = Object::Produce<NetworkManager>();
            (*side)->SetScriptMessageSink(&IgnoreMessage, nullptr);
            (*side)->SetRealTimeClock(&ViewClock);
        }
        gViewClock = 0;
        ASSERT_TRUE(server->InitializeServer(8, 0, std::string()));
        ASSERT_EQ(client->Connect("127.0.0.1", server->GetPeer().GetInternalID().port), 0);
        ASSERT_TRUE(Run([&] { return client->GetPlayerID() > 0 && server->GetPlayers().size() == 1; }));
    }
    void TearDown() override
    {
        SetGameManager(kNetworkManager, nullptr);
        for (int32_t id : objects)
            if (Object* go = Object::IDToPointer(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(go));
        Object::Delete(client);
        Object::Delete(server);
        StopObjectModel();
    }
    bool Run(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(3))
    {
        return UpdateBothUntil(*server, *client, done, limit);
    }
    // A game object with a transform and a network view, made while `side` is the manager of
    // the manager slot (as it is in each player process).
    NetworkView& MakeView(NetworkManager* side, const char* name, Transform* parent = nullptr)
    {
        SetGameManager(kNetworkManager, side);
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
        if (parent != nullptr)
            static_cast<Transform*>(go->GetTransform())->SetParent(parent);
        else
            objects.push_back(go->GetInstanceID());
        auto* view = static_cast<NetworkView*>(AddComponentByName(*go, "NetworkView", nullptr));
        EXPECT_NE(view, nullptr);
        return *view;
    }
    static Transform& TransformOf(Component& component)
    {
        return *static_cast<Transform*>(component.GetGameObjectPtr()->GetTransform());
    }
    std::vector<int32_t> objects;  // roots by instance id: a test may destroy some itself
};

TEST_F(NetworkViewComponentTest, AViewIsInItsManagerWhileEnabledWithAnIdAndItsObservedTransformIsFollowed)
{
    const NetworkViewID id = NetworkViewID::Scene(21, 0);
    NetworkView& cube = MakeView(server, "Cube");
    EXPECT_EQ(server->FindView(id), nullptr);
    EXPECT_EQ(cube.GetState().manager, nullptr) << "no id: in no list";
    cube.SetObserved(&TransformOf(cube));
    cube.SetSceneViewID(id);
    ASSERT_EQ(server->FindView(id), &cube.GetState());
    EXPECT_EQ(cube.GetState().component, &cube);

    // Disabled: out; enabled again: in, once, in the list of its mode.
    cube.SetEnabled(false);
    EXPECT_EQ(server->FindView(id), nullptr);
    cube.SetEnabled(true);
    EXPECT_EQ(server->FindView(id), &cube.GetState());
    cube.SetStateSynchronization(kStateSyncOff);
    EXPECT_EQ(server->FindView(id), &cube.GetState()) << "found by id while it sends nothing";
    server->UnregisterView(&cube.GetState());
    EXPECT_EQ(server->FindView(id), nullptr) << "filed once: one removal takes it out of every list";
    cube.SetStateSynchronization(kStateSyncReliableDeltaCompressed);
    cube.GetState().owner = server->GetPeer().GetInternalID();

    NetworkView& copy = MakeView(client, "Cube copy");
    copy.SetObserved(&TransformOf(copy));
    copy.SetSceneViewID(id);
    ASSERT_EQ(client->FindView(id), &copy.GetState());
    for (int tick = 1; tick <= 5; ++tick)
    {
        const Vector3f at(0.5f * float(tick), 1.0f, -0.25f * float(tick));
        TransformOf(cube).SetLocalPosition(at);
        gViewClock = tick * 0.1;
        server->Update();
        ASSERT_TRUE(Run([&] { return Magnitude(TransformOf(copy).GetLocalPosition() - at) <= 1e-5f; })) << tick;
    }

    // Switched off: it is filed again, under its new mode only, and sends nothing more.
    SetGameManager(kNetworkManager, server);
    cube.SetStateSynchronization(kStateSyncOff);
    ASSERT_EQ(server->FindView(id), &cube.GetState());
    TransformOf(cube).SetLocalPosition(Vector3f(9, 9, 9));
    for (int tick = 6; tick <= 8; ++tick)
    {
        gViewClock = tick * 0.1;
        Run([] { return false; }, std::chrono::milliseconds(100));
    }
    EXPECT_LE(Magnitude(TransformOf(copy).GetLocalPosition() - Vector3f(2.5f, 1.0f, -1.25f)), 1e-5f);

    // Destroyed: its record leaves the manager with it.
    DestroyGameObjectHierarchy(*copy.GetGameObjectPtr());
    EXPECT_EQ(client->FindView(id), nullptr);
    DestroyGameObjectHierarchy(*cube.GetGameObjectPtr());
    EXPECT_EQ(server->FindView(id), nullptr);
}

TEST_F(NetworkViewComponentTest, AnInstantiatedPrefabIsClonedWithItsViewsOnBothSidesAndDestroyedOnBoth)
{
    // The prefab: a root and a child, each with a view; it has no ids, so it is in no list.
    NetworkView& root = MakeView(nullptr, "Ship");
    NetworkView& child = MakeView(nullptr, "Turret", &TransformOf(root));
    root.SetObserved(&TransformOf(root));
    child.SetStateSynchronization(kStateSyncOff);
    NetworkPrefabFactory factory;  // what the managers use unless told otherwise
    const NetworkAssetGUID guid{{7, 0, 0, 1}};
    const int32_t prefab = root.GetGameObjectPtr()->GetInstanceID();
    EXPECT_EQ(factory.CountViews(prefab), 2);
    EXPECT_EQ(factory.CountViews(TransformOf(root).GetInstanceID()), 0) << "only game objects are prefabs";
    for (NetworkManager* side : {server, client})
        side->SetAssetToPrefab(guid, prefab);

    SetGameManager(kNetworkManager, server);
    const float position[3] = {4, 5, 6}, rotation[4] = {0, 0, 0, 1};
    ASSERT_TRUE(server->Instantiate(guid, 255, position, rotation, 0));
    // The server's clone took the first two ids of its own batch; the client makes its own.
    NetworkViewState* serverClone = nullptr;
    NetworkViewState* clientClone = nullptr;
    ASSERT_TRUE(Run([&] {
        for (uint32_t id = 1; id < 200 && clientClone == nullptr; ++id)
        {
            NetworkViewState* s = server->FindView(NetworkViewID::Allocated(id));
            NetworkViewState* c = client->FindView(NetworkViewID::Allocated(id));
            if (s != nullptr && c != nullptr && s->component != nullptr && s->component->GetGameObjectPtr() != nullptr &&
                s->component->GetGameObjectPtr()->GetName() == std::string("Ship(Clone)"))
                serverClone = s, clientClone = c;
        }
        return clientClone != nullptr;
    }));
    ASSERT_NE(clientClone->component, nullptr);
    GameObject* clientShip = clientClone->component->GetGameObjectPtr();
    GameObject* serverShip = serverClone->component->GetGameObjectPtr();
    ASSERT_NE(clientShip, nullptr);
    EXPECT_NE(clientShip, serverShip);
    EXPECT_LE(Magnitude(TransformOf(*clientClone->component).GetPosition() - Vector3f(4, 5, 6)), 1e-5f);
    EXPECT_EQ(clientClone->owner.binaryAddress, 0u) << "the server's view";
    EXPECT_EQ(serverClone->owner, server->GetPeer().GetInternalID());
    // The clone's turret has the next id on both sides, and the prefab kept none.
    NetworkViewID turretID = serverClone->viewID;
    turretID.id += 1;
    ASSERT_NE(server->FindView(turretID), nullptr);
    ASSERT_NE(client->FindView(turretID), nullptr);
    EXPECT_EQ(client->FindView(turretID)->component->GetGameObjectPtr()->GetName(), std::string("Turret"));
    // The stored fields came with the clone: the turret sends nothing, and the ship observes its
    // own clone's transform, not the prefab's.
    EXPECT_EQ(client->FindView(turretID)->stateSynchronization, kStateSyncOff);
    EXPECT_EQ(clientClone->component->GetObserved(), &TransformOf(*clientClone->component));
    EXPECT_EQ(serverClone->component->GetObserved(), &TransformOf(*serverClone->component));
    EXPECT_TRUE(root.GetState().viewID.IsUnassigned());

    const int32_t serverShipID = serverShip->GetInstanceID(), clientShipID = clientShip->GetInstanceID();
    const NetworkViewID shipID = serverClone->viewID;
    server->Destroy(*serverClone);
    ASSERT_TRUE(Run([&] { return Object::IDToPointer(clientShipID) == nullptr; }));
    EXPECT_EQ(Object::IDToPointer(serverShipID), nullptr);
    EXPECT_EQ(client->FindView(shipID), nullptr);
    EXPECT_EQ(client->FindView(turretID), nullptr) << "the child's view went with its game object";
    EXPECT_NE(Object::IDToPointer(prefab), nullptr) << "the prefab stays";

    // Component indices past the prefab's components make nothing.
    LogCapture log;
    EXPECT_FALSE(server->Instantiate(guid, 9, position, rotation, 0));
    EXPECT_TRUE(log.Contains("Network.Instantiate component index is out of bounds."));
}
}  // namespace
