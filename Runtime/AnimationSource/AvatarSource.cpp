/*
 * Builds an avatar constant from a line-based description of a skeleton and adds the avatar to a
 * serialized file writer. Work runs in two passes: ParseStatement collects all lines into a
 * SourceAvatar, then BuildConstant lays out the kept nodes, their poses and axes, the root-motion
 * chain and, when human bones are given, the human part. Because of this split, bones, fingers and
 * the root-motion bone may be named before their nodes, while parents, axes and drops need a node
 * already read. The avatar itself is changed only after both passes succeed, and finished avatars
 * stay in a global list until ReleaseSourceAvatars.
 */
#include "Runtime/AnimationSource/AvatarSource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/HumanNames.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
using namespace orvane;

// Avatars added to a writer, owned here until they are released.
std::vector<Avatar*> gSourceAvatars;

// One node statement with its axes and drop marks. The position is global and kept in double, so
// that the differences taken later for local offsets are rounded to float only once.
struct SourceNode
{
    std::string name;
    int parent = -1;  // index into the node list
    double x = 0, y = 0, z = 0;
    bool hasAxes = false;
    skeleton::Axes axes;
    // The aim direction from the axes statement; a child's position takes precedence over it when
    // the axes are built.
    bool aimGiven = false;
    double ax = 0, ay = 0, az = 0;
    bool dropped = false;
};

// The parsed text before anything is allocated. Parents come before their children in nodes, which
// lets BuildConstant work in a single forward pass. byName also holds dropped nodes, so statements
// that name them still resolve.
struct SourceAvatar
{
    std::string name;
    std::vector<SourceNode> nodes;
    std::map<std::string, int> byName;
    std::string rootMotion;
    std::vector<std::pair<int, std::string>> bones;                // human bone, node
    std::vector<std::pair<std::pair<int, int>, std::string>> fingers;  // (hand, phalange), node
    float scale = 1.0f;
    bool tdof = false;
};

// The whole word must be a number: "1.5x" fails because the parse stops early, an empty word
// because it never starts, and "inf" or "nan" because the value must be finite.
bool Number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0 && std::isfinite(value);
}

// Reads n numbers from words[at...].
bool Numbers(const std::vector<std::string>& words, size_t at, int n, double* out)
{
    // The length check comes first, so callers may ask for numbers past the end of a line. When a
    // word fails, out may already hold the numbers before it.
    if (words.size() < at + n)
        return false;
    for (int i = 0; i < n; ++i)
        if (!Number(words[at + i], out[i]))
            return false;
    return true;
}

int HumanBoneByName(const std::string& name)
{
    for (int b = 0; b < human::kHumanBoneCount; ++b)
        if (name == human::HumanBoneName(b))
            return b;
    return -1;
}

// x turned onto the unit direction d by the shortest arc; a half turn about y for −x.
math::float4 TurnXOnto(double dx, double dy, double dz)
{
    // Only the direction counts, so the input need not have unit length, but it must not be zero,
    // as it is divided by its length.
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= length, dy /= length, dz /= length;
    // Near −x the half-way vector shrinks towards zero and has no usable direction, so a fixed
    // half turn is returned.
    if (dx < -0.999999)
        return {0.0f, 1.0f, 0.0f, 0.0f};
    // The half-way vector between x and d: q = (x × h, x · h) for unit h.
    double hx = 1.0 + dx, hy = dy, hz = dz;
    const double h = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= h, hy /= h, hz /= h;
    // For d = (0, 1, 0) the half-way vector is (0.707, 0.707, 0), which gives (0, 0, 0.707,
    // 0.707): a quarter turn about z that takes x to y.
    return {0.0f, float(-hz), float(hy), float(hx)};
}

// Applies one line to the collected source. The error returns use the comma operator: the message
// is assigned first, then false is returned. w must hold at least one word.
bool ParseStatement(const std::vector<std::string>& w, const std::string& line, SourceAvatar& a, core::string& error)
{
    const std::string& k = w[0];
    auto node = [&a](const std::string& name) {
        const auto it = a.byName.find(name);
        return it == a.byName.end() ? -1 : it->second;
    };
    if (k == "name")
    {
        // The first word is known to be "name", so the first match is the keyword itself. The text
        // is taken from the line rather than from the words to keep inner blanks.
        a.name = line.substr(line.find("name") + 4);
        const size_t first = a.name.find_first_not_of(" \t");
        a.name = first == std::string::npos ? std::string() : a.name.substr(first);
        while (!a.name.empty() && (a.name.back() == ' ' || a.name.back() == '\r' || a.name.back() == '\t'))
            a.name.pop_back();
        return true;
    }
    if (k == "node")
    {
        double p[3];
        if (w.size() != 6 || !Numbers(w, 3, 3, p))
            return error = "node wants a name, a parent and a position", false;
        if (node(w[1]) >= 0)
            return error = Format("node %s is given twice", w[1].c_str()), false;
        SourceNode n;
        n.name = w[1];
        // Looking the parent up among the nodes read so far forces parents to come first, which
        // also rules out cycles.
        n.parent = w[2] == "-" ? -1 : node(w[2]);
        if (w[2] != "-" && n.parent < 0)
            return error = Format("node %s: parent %s is not an earlier node", w[1].c_str(), w[2].c_str()), false;
        // Both sides must agree: an empty list needs a node without a parent, and a filled list
        // needs one with a parent. The root is therefore index 0 and there is just one.
        if ((n.parent < 0) != a.nodes.empty())
            return error = "the first node, and only it, is the root", false;
        n.x = p[0], n.y = p[1], n.z = p[2];
        a.byName[n.name] = int(a.nodes.size());
        a.nodes.push_back(n);
        return true;
    }
    if (k == "axes")
    {
        const int n = w.size() >= 3 ? node(w[1]) : -1;
        double type = 0;
        // Index 0 is the root and −1 an unknown node, so n <= 0 refuses both.
        if (n <= 0 || !Number(w[2], type) || type < 0 || type > 3 || type != std::floor(type))
            return error = "axes wants a node other than the root and a type 0-3", false;
        SourceNode& s = a.nodes[n];
        s.hasAxes = true;
        s.axes = skeleton::Axes();
        s.axes.m_Type = uint32_t(type);
        // Each option moves on by its keyword and its numbers: 1 + 3 for sign and aim, 1 + 6 for
        // limit. Options left out keep the values of a default Axes.
        for (size_t at = 3; at < w.size();)
        {
            double v[6];
            if (w[at] == "sign" && Numbers(w, at + 1, 3, v))
                s.axes.m_Sgn = {float(v[0]), float(v[1]), float(v[2]), 0}, at += 4;
            else if (w[at] == "limit" && Numbers(w, at + 1, 6, v))
                s.axes.m_Limit = {{float(v[0]), float(v[1]), float(v[2]), 0}, {float(v[3]), float(v[4]), float(v[5]), 0}}, at += 7;
            else if (w[at] == "aim" && Numbers(w, at + 1, 3, v) && (v[0] != 0 || v[1] != 0 || v[2] != 0))
                s.aimGiven = true, s.ax = v[0], s.ay = v[1], s.az = v[2], at += 4;
            else
                return error = Format("axes: unknown or incomplete word '%s'", w[at].c_str()), false;
        }
        return true;
    }
    if (k == "rootmotion" && w.size() == 2)
    {
        a.rootMotion = w[1];
        return true;
    }
    if (k == "bone" && w.size() == 3)
    {
        // The human bone's name is checked now, but the node's name only in BuildConstant, when
        // all nodes are known.
        const int bone = HumanBoneByName(w[1]);
        if (bone < 0)
            return error = Format("unknown human bone %s", w[1].c_str()), false;
        a.bones.push_back({bone, w[2]});
        return true;
    }
    if (k == "finger" && w.size() == 4)
    {
        double i = -1;
        if ((w[1] != "Left" && w[1] != "Right") || !Number(w[2], i) || i < 0 || i >= human::kHandBoneCount || i != std::floor(i))
            return error = "finger wants Left or Right and a phalange 0-14", false;
        a.fingers.push_back({{w[1] == "Left" ? 0 : 1, int(i)}, w[3]});
        return true;
    }
    if (k == "human")
    {
        // Settings come in pairs, so "scale 1 tdof 0" is two steps, and a setting without its
        // number is an error. A setting given again replaces the earlier value.
        for (size_t at = 1; at < w.size(); at += 2)
        {
            double v = 0;
            if (at + 1 >= w.size() || !Number(w[at + 1], v))
                return error = "human wants pairs of a setting and a number", false;
            if (w[at] == "scale")
                a.scale = float(v);
            else if (w[at] == "tdof")
                a.tdof = v != 0;
            else
                return error = Format("unknown human setting %s", w[at].c_str()), false;
        }
        return true;
    }
    if (k == "drop" && w.size() == 2)
    {
        // Refusing the root means at least one node is always kept and the search for a kept
        // ancestor always ends at one. The node is only marked, as its children still refer to it
        // by index.
        const int n = node(w[1]);
        if (n <= 0)
            return error = Format("drop: %s is not a node other than the root", w[1].c_str()), false;
        a.nodes[n].dropped = true;
        return true;
    }
    // Also reached by rootmotion, bone, finger and drop with a wrong number of words.
    return error = Format("unknown statement '%s'", k.c_str()), false;
}

// The kept nodes in order, their parents the nearest kept ancestors.
animation::AvatarConstant* BuildConstant(const SourceAvatar& a, memory::Allocator& allocator, core::string& error)
{
    // kept maps new indexes to source indexes, and index maps back, with −1 for dropped nodes. For
    // Root, Hips, Chest (dropped), Head, kept is {0, 1, 3} and index is {0, 1, −1, 2}. Code below
    // must not mix the two numberings.
    std::vector<int> kept, index(a.nodes.size(), -1);
    for (size_t i = 0; i < a.nodes.size(); ++i)
        if (!a.nodes[i].dropped)
        {
            index[i] = int(kept.size());
            kept.push_back(int(i));
        }
    // Takes and returns source indexes. In the example above Head passes over Chest and gets Hips,
    // index 1; the root gets −1.
    auto keptParent = [&](int i) {
        int p = a.nodes[i].parent;
        while (p >= 0 && a.nodes[p].dropped)
            p = a.nodes[p].parent;
        return p;
    };
    // Both counts are needed before allocation, because the skeleton's node and axes arrays are
    // sized by them.
    const uint32_t count = uint32_t(kept.size());
    uint32_t axesCount = 0;
    for (int i : kept)
        axesCount += a.nodes[i].hasAxes ? 1 : 0;
    skeleton::Skeleton* s = skeleton::AllocSkeleton(count, axesCount, allocator);
    skeleton::SkeletonPose* pose = s == nullptr ? nullptr : skeleton::AllocXformPose(*s, allocator);
    skeleton::SkeletonPose* defaults = s == nullptr ? nullptr : skeleton::AllocXformPose(*s, allocator);
    uint32_t* names = blob::NewBlobElements<uint32_t>(&allocator, count);
    if (pose == nullptr || defaults == nullptr || names == nullptr)
        return error = "out of memory for the skeleton", nullptr;
    // Indexed by source node. A parent is always handled before its child, so its path is ready
    // when the child's is built.
    std::vector<std::string> paths(a.nodes.size());
    uint32_t axes = 0;
    for (uint32_t n = 0; n < count; ++n)
    {
        const SourceNode& node = a.nodes[kept[n]];
        const int p = keptParent(kept[n]);
        // The root's path is empty and adds no slash: a child of the root is "Hips", the next
        // level "Hips/Head". Dropped nodes do not show up in paths. m_ID hashes this path, while
        // names hashes the node's name alone.
        paths[kept[n]] = p < 0 ? std::string() : (paths[p].empty() ? node.name : paths[p] + "/" + node.name);
        s->m_Node[n].m_ParentId = p < 0 ? -1 : index[p];
        s->m_ID[n] = CRC32::Compute(paths[kept[n]].c_str(), paths[kept[n]].size());
        names[n] = CRC32::Compute(node.name.c_str(), node.name.size());
        // With no rotation in the rest pose, a local offset is just the difference of global
        // positions: Hips at y = 1 and Head at y = 1.5 give Head 0.5. Measuring from the kept
        // parent leaves children of a dropped node where they were. The root keeps its own
        // position.
        const double px = p < 0 ? 0 : a.nodes[p].x, py = p < 0 ? 0 : a.nodes[p].y, pz = p < 0 ? 0 : a.nodes[p].z;
        pose->m_X[n].t = {float(node.x - px), float(node.y - py), float(node.z - pz), 0};
        if (!node.hasAxes)
            continue;
        double dx = node.ax, dy = node.ay, dz = node.az, length = 0.05;
        bool aimed = false;
        // Looks for the first kept child that lies apart from the node; children always come later
        // in the list. Children of a dropped node count as children of its kept ancestor.
        for (size_t c = kept[n] + 1; c < a.nodes.size() && !aimed; ++c)
            if (!a.nodes[c].dropped && keptParent(int(c)) == kept[n])
            {
                dx = a.nodes[c].x - node.x, dy = a.nodes[c].y - node.y, dz = a.nodes[c].z - node.z;
                length = std::sqrt(dx * dx + dy * dy + dz * dz);
                aimed = length > 1e-9;
            }
        if (!aimed && !node.aimGiven)
            return error = Format("axes of %s: no child to aim at and no aim", node.name.c_str()), nullptr;
        if (!aimed)
            length = 0.05;
        // Axes are filled in node order, and the counter moves on only for nodes that have them,
        // so it stays below the axesCount found earlier.
        skeleton::Axes& x = s->m_AxesArray[axes];
        x = node.axes;
        x.m_PostQ = TurnXOnto(dx, dy, dz);
        x.m_PreQ = x.m_PostQ;
        x.m_Length = float(length);
        s->m_Node[n].m_AxesId = int32_t(axes++);
    }
    // Copied only now, when each node's offset has been written, so both poses start out equal.
    skeleton::CopyXformPose(*pose, *defaults);

    animation::AvatarConstant* c = blob::NewBlobElements<animation::AvatarConstant>(&allocator, 1);
    if (c == nullptr)
        return error = "out of memory for the constant", nullptr;
    c->m_AvatarSkeleton.Set(s);
    c->m_AvatarSkeletonPose.Set(pose);
    c->m_DefaultPose.Set(defaults);
    c->m_SkeletonNameIDArray.Set(names);
    c->m_SkeletonNameIDCount = count;
    // Fails only for a name that was never a node. A dropped node succeeds with −1, so a variant
    // made with drop can keep its bone and finger lines unchanged.
    auto keptNode = [&](const std::string& name, int32_t& out) {
        const auto it = a.byName.find(name);
        if (it == a.byName.end())
            return false;
        out = index[it->second];  // −1 for a dropped node
        return true;
    };
    // A root-motion bone has to exist in the skeleton, so the −1 of a dropped node is refused
    // here.
    if (!a.rootMotion.empty() && (!keptNode(a.rootMotion, c->m_RootMotionBoneIndex) || c->m_RootMotionBoneIndex < 0))
        return error = Format("rootmotion: %s is not a kept node", a.rootMotion.c_str()), nullptr;
    // The root-motion chain: the nodes from the root down to the bone, the bone last, with their
    // rest poses and avatar nodes; the bone's rest placement on the root.
    if (c->m_RootMotionBoneIndex >= 0)
    {
        // The walk goes from the bone up to the root, and inserting at the front turns the order
        // round. For Hips directly below the root the chain is {0, 1}.
        std::vector<int32_t> chainNodes;
        for (int32_t n = c->m_RootMotionBoneIndex; n != -1; n = s->m_Node[n].m_ParentId)
            chainNodes.insert(chainNodes.begin(), n);
        const uint32_t d = uint32_t(chainNodes.size());
        skeleton::Skeleton* chain = skeleton::AllocSkeleton(d, 0, allocator);
        skeleton::SkeletonPose* chainPose = chain == nullptr ? nullptr : skeleton::AllocXformPose(*chain, allocator);
        int32_t* toAvatar = blob::NewBlobElements<int32_t>(&allocator, d);
        if (chainPose == nullptr || toAvatar == nullptr)
            return error = "out of memory for the root-motion chain", nullptr;
        // The chain begins at the root, whose pose is the starting value; the loop then composes
        // from node 1 on, so that the root is not applied twice.
        math::xform placement = pose->m_X[0];
        for (uint32_t i = 0; i < d; ++i)
        {
            // In a plain chain each node's parent is the one before it, and the first gets −1.
            chain->m_Node[i].m_ParentId = int32_t(i) - 1;
            chain->m_ID[i] = s->m_ID[chainNodes[i]];
            chainPose->m_X[i] = pose->m_X[chainNodes[i]];
            toAvatar[i] = chainNodes[i];
            if (i > 0)
                placement = math::Compose(placement, chainPose->m_X[i]);
        }
        c->m_RootMotionBoneX = placement;
        c->m_RootMotionSkeleton.Set(chain);
        c->m_RootMotionSkeletonPose.Set(chainPose);
        c->m_RootMotionSkeletonIndexCount = d;
        c->m_RootMotionSkeletonIndexArray.Set(toAvatar);
    }
    // Without a bone statement the rig is generic, and any finger or human settings in the source
    // have no effect.
    if (a.bones.empty())
        return c;

    human::Human* h = blob::NewBlobElements<human::Human>(&allocator, 1);
    int32_t* map = blob::NewBlobElements<int32_t>(&allocator, count);
    int32_t* reverse = blob::NewBlobElements<int32_t>(&allocator, count);
    human::Hand* hands[2] = {blob::NewBlobElements<human::Hand>(&allocator, 1), blob::NewBlobElements<human::Hand>(&allocator, 1)};
    if (h == nullptr || map == nullptr || reverse == nullptr || hands[0] == nullptr || hands[1] == nullptr)
        return error = "out of memory for the human", nullptr;
    // The human part uses the very skeleton and default pose of the avatar rather than a reduced
    // one, which is why the index maps below are the identity.
    h->m_Skeleton.Set(s);
    h->m_SkeletonPose.Set(defaults);
    h->m_Scale = a.scale;
    h->m_HasTDoF = a.tdof;
    // When a human bone is given twice, the later line wins.
    for (const auto& [bone, name] : a.bones)
        if (!keptNode(name, h->m_HumanBoneIndex[bone]))
            return error = Format("bone %s: no node %s", human::HumanBoneName(bone), name.c_str()), nullptr;
    bool hasHand[2] = {false, false};
    for (const auto& [which, name] : a.fingers)
    {
        if (!keptNode(name, hands[which.first]->m_HandBoneIndex[which.second]))
            return error = Format("finger: no node %s", name.c_str()), nullptr;
        // Both hands are always allocated; these flags tell which one was described. A finger on a
        // dropped node sets the flag too.
        hasHand[which.first] = true;
    }
    h->m_LeftHand.Set(hands[0]);
    h->m_RightHand.Set(hands[1]);
    h->m_HasLeftHand = hasHand[0];
    h->m_HasRightHand = hasHand[1];
    for (uint32_t n = 0; n < count; ++n)
        map[n] = reverse[n] = int32_t(n);
    c->m_Human.Set(h);
    c->m_HumanSkeletonIndexArray.Set(map);
    c->m_HumanSkeletonIndexCount = count;
    c->m_HumanSkeletonReverseIndexArray.Set(reverse);
    c->m_HumanSkeletonReverseIndexCount = count;
    return c;
}
}  // namespace

bool ReadAvatarSource(const std::vector<std::pair<int, std::string>>& lines, Avatar& avatar, core::string& error)
{
    SourceAvatar source;
    for (const auto& [number, text] : lines)
    {
        // Cutting at '#' happens before splitting, so a name cannot contain that character.
        // Without one, find gives npos and the whole line is kept.
        const std::string line = text.substr(0, text.find('#'));
        std::vector<std::string> words;
        std::istringstream stream(line);
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        core::string reason;
        if (!ParseStatement(words, line, source, reason))
        {
            error = Format("line %d: %s", number, reason.c_str());
            return false;
        }
    }
    // BuildConstant reads the root's pose as element 0, so an empty node list has to stop here.
    if (source.nodes.empty())
    {
        error = "an avatar source wants at least its root node";
        return false;
    }
    core::string reason;
    animation::AvatarConstant* constant = BuildConstant(source, avatar.GetAllocator(), reason);
    if (constant == nullptr)
    {
        // Errors from building concern the rig as a whole, so they carry the avatar's name instead
        // of a line number.
        error = Format("avatar %s: %s", source.name.c_str(), reason.c_str());
        return false;
    }
    avatar.SetName(source.name.c_str());
    avatar.SetAvatarConstant(constant, 0);
    return true;
}

bool MakeAvatarFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                          SerializedFileWriter& writer, core::string& error)
{
    if (std::strcmp(className, "Avatar") != 0)
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    Avatar* avatar = Object::Produce<Avatar>();
    // On failure the avatar has not been listed or passed to the writer, so it can be deleted
    // straight away.
    if (!ReadAvatarSource(lines, *avatar, error))
    {
        Object::Delete(avatar);
        return false;
    }
    gSourceAvatars.push_back(avatar);
    writer.AddObject(pathID, *avatar);
    return true;
}

// The list is cleared so that a later call does not delete the same avatars again; pointers to
// them are dead from here on.
void ReleaseSourceAvatars()
{
    for (Avatar* avatar : gSourceAvatars)
        Object::Delete(avatar);
    gSourceAvatars.clear();
}
