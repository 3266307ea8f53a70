/*
 * Keeps a map of named poses and a map of camera rest poses, and joins the two when asked where a
 * node is. UpdateNodes refills the nodes by polling the plug-in, derives the centre eye and drops
 * the nodes that were not reported; the getters then place a node relative to the rest pose that
 * TrackCamera recorded. UpdateControllers is a separate path that turns controller records into
 * joystick keys and axes, and remembers the merged buttons between calls. The plug-in callbacks
 * come through the shared m_State, and each is skipped when null.
 */
#include "Runtime/VR/VRTrackedNodes.h"

#include <cstring>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/JoystickNames.h"
#include "Runtime/TimeAndInput/KeyNames.h"

namespace
{
// Marks a button the plug-in did not fill in, so that 0 can still mean released.
constexpr uint8_t kNotProvided = 255;

// The id is resolved at each use instead of keeping a pointer; an id that finds no object, or one
// of another type, gives null.
Transform* ResolveTransform(int32_t transformID)
{
    Object* object = Object::IDToPointer(transformID);
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}
}  // namespace

// The state is held by reference, so it must outlive this object.
VRTrackedNodes::VRTrackedNodes(const VRDeviceState& state) : m_State(state)
{
    std::memset(m_PreviousMerged, kNotProvided, sizeof(m_PreviousMerged));
    ResetNodes();
}

VRTrackedNodes::Node& VRTrackedNodes::FindOrAdd(const std::string& name)
{
    // An existing entry keeps its pose and flag. References into a std::map survive insertions,
    // which UpdateNodes needs while it holds both eyes and adds the centre.
    return m_Nodes.try_emplace(name, Node{Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), false}).first->second;
}

void VRTrackedNodes::ResetNodes()
{
    for (const auto& [id, rest] : m_Cameras)
    {
        if (Transform* transform = ResolveTransform(id))
        {
            transform->SetLocalPosition(rest.position);
            transform->SetLocalRotation(rest.rotation);
        }
    }
    m_Cameras.clear();
    m_Nodes.clear();
    // The eyes exist from here on, so looking them up works before the first update.
    for (const char* name : {kVRLeftEyeNode, kVRRightEyeNode, kVRCenterEyeNode})
        FindOrAdd(name);
    if (m_State.onTrackingReset != nullptr)
        m_State.onTrackingReset();
}

void VRTrackedNodes::UpdateNodes()
{
    if (m_State.getTrackedNode != nullptr)
    {
        // A plug-in that never says false would hang the frame: no more than this many nodes.
        constexpr int32_t kMaxNodes = 256;
        VRTrackedNodeState record{};
        for (int32_t index = 0; index < kMaxNodes && m_State.getTrackedNode(index, &record); ++index)
        {
            Node& node = FindOrAdd(VRBoundedName(record.name));
            node.position = Vector3f(record.position[0], record.position[1], record.position[2]);
            node.rotation = Quaternionf(record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]);
            node.updated = true;
            // Cleared for the next node, so a field the plug-in leaves unwritten cannot carry over
            // from this one.
            record = VRTrackedNodeState{};
        }
    }
    Node& left = FindOrAdd(kVRLeftEyeNode);
    Node& right = FindOrAdd(kVRRightEyeNode);
    // The eyes survive the sweep below with their last pose even when the plug-in did not report
    // them.
    left.updated = right.updated = true;
    Node& centre = FindOrAdd(kVRCenterEyeNode);
    centre.position = (left.position + right.position) * 0.5f;
    Quaternionf other = right.rotation;
    // q and -q are the same rotation but do not average: (0, 0, 0, 1) and (0, 0, 0, -1) would sum
    // to zero. A negative dot product shows that case, and the right eye is flipped.
    if (Dot(left.rotation, other) < 0.0f)
        other = Quaternionf(-other.x, -other.y, -other.z, -other.w);
    centre.rotation = NormalizeSafe(Quaternionf((left.rotation.x + other.x) * 0.5f, (left.rotation.y + other.y) * 0.5f,
                                                (left.rotation.z + other.z) * 0.5f, (left.rotation.w + other.w) * 0.5f));
    centre.updated = true;
    for (auto it = m_Nodes.begin(); it != m_Nodes.end();)
    {
        if (!it->second.updated)
            it = m_Nodes.erase(it);
        else
        {
            // Cleared so that the next update has to set it again for the node to stay.
            it->second.updated = false;
            ++it;
        }
    }
}

void VRTrackedNodes::TrackCamera(int32_t transformID)
{
    Transform* transform = ResolveTransform(transformID);
    // Tracking a camera twice must not record its already moved pose as the rest pose.
    if (transform == nullptr || IsTracked(transformID))
        return;
    const RestPose rest{transform->GetLocalPosition(), transform->GetLocalRotation()};
    m_Cameras[transformID] = rest;
    if (m_State.onCameraTracked != nullptr)
        m_State.onCameraTracked(transformID);
}

void VRTrackedNodes::UntrackCamera(int32_t transformID)
{
    const auto found = m_Cameras.find(transformID);
    if (found == m_Cameras.end())
        return;
    if (Transform* transform = ResolveTransform(transformID))
    {
        transform->SetLocalPosition(found->second.position);
        transform->SetLocalRotation(found->second.rotation);
    }
    m_Cameras.erase(found);
}

Vector3f VRTrackedNodes::GetNodePosition(const std::string& name, int32_t transformID) const
{
    const auto node = m_Nodes.find(name);
    if (node == m_Nodes.end())
        return Vector3f(0, 0, 0);
    const auto rest = m_Cameras.find(transformID);
    // Without a live, tracked camera there is no rest pose to build on, so the node's own pose is
    // the answer.
    if (ResolveTransform(transformID) == nullptr || rest == m_Cameras.end())
        return node->second.position;
    // A rest position of (0, 2, 0) without rotation and a node at (0, 0.1, 0) give (0, 2.1, 0).
    return rest->second.position + RotateVectorByQuat(rest->second.rotation, node->second.position);
}

Quaternionf VRTrackedNodes::GetNodeRotation(const std::string& name, int32_t transformID) const
{
    const auto node = m_Nodes.find(name);
    if (node == m_Nodes.end())
        return Quaternionf(0, 0, 0, 1);
    const auto rest = m_Cameras.find(transformID);
    if (ResolveTransform(transformID) == nullptr || rest == m_Cameras.end())
        return node->second.rotation;
    return rest->second.rotation * node->second.rotation;
}

float VRTrackedNodes::GetInterEyeDistance() const
{
    float x[2] = {0.0f, 0.0f};
    const char* names[2] = {kVRLeftEyeNode, kVRRightEyeNode};
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        const auto node = m_Nodes.find(names[eye]);
        // Undoing the eye's own rotation leaves the sideways offset in x, so turning the head does
        // not change the distance. Unrotated eyes at x -0.03 and 0.03 give 0.06.
        if (node != m_Nodes.end())
            x[eye] = RotateVectorByQuat(Inverse(NormalizeSafe(node->second.rotation)), node->second.position).x;
    }
    return std::fabs(x[0] - x[1]);
}

void VRTrackedNodes::UpdateControllers()
{
    InputManager* input = GetInputManagerIfExists();
    if (m_State.getControllerStates == nullptr || input == nullptr)
        return;
    VRControllerState records[kVRMaxControllers];
    for (VRControllerState& record : records)
    {
        std::memset(record.name, 0, sizeof(record.name));
        for (float& axis : record.axes)
            axis = 255.0f;
        std::memset(record.buttons, kNotProvided, sizeof(record.buttons));
    }
    bool current[kVRControllerButtons];
    for (int32_t j = 0; j < kVRControllerButtons; ++j)
        current[j] = input->GetKey(GetJoystickButtonKeyCode(0, j));
    m_State.getControllerStates(records, kVRMaxControllers);
    for (auto& [name, seen] : m_Controllers)
        seen = false;
    uint8_t merged[kVRControllerButtons];
    std::memset(merged, kNotProvided, sizeof(merged));
    for (const VRControllerState& record : records)
    {
        const std::string name = VRBoundedName(record.name);
        // The first record without a name ends the list.
        if (name.empty())
            break;
        const int32_t joystick = JoystickNames::GetOrAddIndex(name.c_str());
        m_Controllers[name] = true;
        // Row 0 is the combined joystick, so index 0 feeds row 1. A controller beyond the last row
        // still counts as seen but feeds no input.
        if (joystick < 0 || joystick + 1 >= InputManager::kJoystickRows)
            continue;
        for (int32_t j = 0; j < kVRControllerButtons; ++j)
        {
            const uint8_t value = record.buttons[j];
            if (value == kNotProvided)
                continue;
            input->SetKeyState(GetJoystickButtonKeyCode(joystick + 1, j), value != 0);
            merged[j] = merged[j] == kNotProvided ? value : static_cast<uint8_t>(merged[j] | value);
        }
        // Axes still at the 255 they were filled with were not provided and are not passed on.
        for (int32_t j = 0; j < kVRControllerAxes; ++j)
            if (record.axes[j] < 255.0f)
                input->SetJoystickAxis(joystick + 1, j, record.axes[j]);
    }
    for (int32_t j = 0; j < kVRControllerButtons; ++j)
    {
        if (merged[j] == kNotProvided)
            continue;
        const bool down = merged[j] != 0;
        // A button that was not provided last time counts as up.
        const bool previous = m_PreviousMerged[j] != kNotProvided && m_PreviousMerged[j] != 0;
        input->SetKeyState(GetJoystickButtonKeyCode(0, j), down == previous ? (current[j] || down) : (current[j] && down));
    }
    std::memcpy(m_PreviousMerged, merged, sizeof(merged));
    // Names stay in the map after a controller vanishes, so that it gets reported as disconnected.
    for (const auto& [name, seen] : m_Controllers)
        JoystickNames::SetConnected(name.c_str(), seen);
}
