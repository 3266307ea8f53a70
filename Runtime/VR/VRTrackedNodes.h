#pragma once
// The poses a VR plug-in tracks (eyes, hands, ...), pulled from its getTrackedNode callback each
// update with the centre eye derived from the two eyes, the cameras whose transforms follow the
// head (each keeps the local pose it had when first tracked, restored on untracking and reset),
// and the plug-in's controllers fed into the input manager as joysticks.
//
//     VRTrackedNodes nodes(state);
//     nodes.UpdateNodes();
//     nodes.TrackCamera(transform.GetInstanceID());
//     Quaternionf head = nodes.GetNodeRotation("HMD1_CenterEye", transform.GetInstanceID());
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/VR/VRDeviceBlocks.h"

inline constexpr const char* kVRLeftEyeNode = "HMD1_LeftEye";
inline constexpr const char* kVRRightEyeNode = "HMD1_RightEye";
inline constexpr const char* kVRCenterEyeNode = "HMD1_CenterEye";

class VRTrackedNodes
{
public:
    explicit VRTrackedNodes(const VRDeviceState& state);

    // Puts every tracked camera back at its rest pose, forgets them and the nodes but the three
    // eyes (at the origin, unrotated).
    void ResetNodes();
    void UpdateNodes();
    void UpdateControllers();
    void TrackCamera(int32_t transformID);
    void UntrackCamera(int32_t transformID);
    bool IsTracked(int32_t transformID) const { return m_Cameras.count(transformID) != 0; }
    bool HasNode(const std::string& name) const { return m_Nodes.count(name) != 0; }

    Vector3f GetNodePosition(const std::string& name, int32_t transformID) const;
    Quaternionf GetNodeRotation(const std::string& name, int32_t transformID) const;
    float GetInterEyeDistance() const;

private:
    struct Node
    {
        Vector3f position;
        Quaternionf rotation;
        bool updated;
    };
    struct RestPose
    {
        Vector3f position;
        Quaternionf rotation;
    };
    Node& FindOrAdd(const std::string& name);

    const VRDeviceState& m_State;
    std::map<int32_t, RestPose> m_Cameras;
    std::map<std::string, Node> m_Nodes;
    std::map<std::string, bool> m_Controllers;
    uint8_t m_PreviousMerged[kVRControllerButtons];
};
