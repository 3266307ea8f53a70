/*
 * Exercises RectTransform: the rectangle worked out from anchors, pivot, size delta and parent,
 * sizing from a sprite, the stored form and the animation binding of the local z. Tests build
 * small hierarchies with MakeRect, change a property and compare the resulting numbers or the
 * lines a TransformProbe puts in the shared Log(). Setup may write to that log too, so a test
 * clears it just before the step it measures. The serialization tests read the written bytes into
 * an unattached copy, which they delete themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/Tests/FloatUlps.h"
#include "Runtime/Objects/Tests/TransformTestFixture.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
class RectTransformTest : public TransformFixture
{
protected:
    // The probe is added before the parent is set, so that parenting can already show up in the
    // log.
    RectTransform& MakeRect(const char* name, Transform* parent = nullptr, bool probe = false)
    {
        GameObject* g = CreateGameObjectWithComponents(name, {"RectTransform"});
        if (probe)
            g->AddComponentInternal(Object::Produce<TransformProbe>());
        RectTransform& rt = *g->QueryComponent<RectTransform>();
        if (parent != nullptr)
            rt.SetParent(parent, kLocalPositionStays);
        return rt;
    }
    static void ExpectRect(const RectTransformRect& r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
};

// The query is a plain function with no argument for test data, so its answer sits in these
// globals. They must be set before the step that runs the query.
bool gSpriteAnswer = false;
RectTransformSpriteInfo gSprite{};
bool QuerySprite(Component&, RectTransformSpriteInfo& info)
{
    info = gSprite;
    return gSpriteAnswer;
}
}  // namespace

TEST_F(RectTransformTest, RectanglesFromAnchorsPivotAndParent)
{
    Transform& plain = TransformOf(MakeGameObject("Plain"));
    // A parent without a rectangle adds no size: with the default size of 100 by 100 and a centred
    // pivot, the corner is at -0.5 * 100 = -50.
    RectTransform& lone = MakeRect("Lone", &plain);
    ExpectRect(lone.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(lone.GetLocalPosition().x, 0.0f);
    EXPECT_EQ(lone.GetLocalPosition().y, 0.0f);

    RectTransform& screen = MakeRect("Screen");
    screen.SetSizeDelta(Vector2f(800, 600));
    RectTransform& fill = MakeRect("Fill", &screen);
    // Anchors at 0 and 1 span the parent, and the size delta is added to that: 800 * (1 - 0) + 0 =
    // 800 wide, with the left edge at -0.5 * 800 = -400 from the pivot. Both pivots coincide, so
    // the local position is zero.
    fill.SetAnchorMin(Vector2f(0, 0));
    fill.SetAnchorMax(Vector2f(1, 1));
    fill.SetSizeDelta(Vector2f(0, 0));
    ExpectRect(fill.GetRect(), -400, -300, 800, 600);
    EXPECT_FLOAT_EQ(fill.GetLocalPosition().x, -400.0f + 400.0f);
    EXPECT_FLOAT_EQ(fill.GetLocalPosition().y, -300.0f + 300.0f);

    // Values within 10 units in the last place change nothing.
    const Vector2f size = fill.GetSizeDelta();
    // size.x is zero here, so the limit is tried in steps between neighbouring floats next to
    // zero: 5 steps are dropped, 11 are stored.
    fill.SetSizeDelta(Vector2f(UlpsAway(size.x, 5), size.y));
    EXPECT_EQ(fill.GetSizeDelta(), size);
    fill.SetSizeDelta(Vector2f(UlpsAway(size.x, 11), size.y));
    EXPECT_NE(fill.GetSizeDelta(), size);
    EXPECT_TRUE(CompareApproximatelyULPs(Vector2f(0.0f, 1.0f), Vector2f(-0.0f, 1.0f)));
}

TEST_F(RectTransformTest, MovingTheTransformRewritesTheAnchoredPosition)
{
    RectTransform& rt = MakeRect("R", nullptr, true);
    Log().clear();
    // Without a parent the anchor point stays put, so a shift of 10 in x takes the anchored
    // position from 0 to 10. The probe must hear of it exactly once.
    rt.SetLocalPosition(rt.GetLocalPosition() + Vector3f(10, 0, 0));
    EXPECT_EQ(rt.GetAnchoredPosition(), Vector2f(10, 0));
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "R:Changed:1"), 1);
    rt.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(rt.GetAnchoredPosition(), Vector2f(10, 0));

    // A new rectangle parent recomputes the rectangle and announces its new dimensions.
    RectTransform& big = MakeRect("Big");
    big.SetSizeDelta(Vector2f(400, 400));
    RectTransform& stretch = MakeRect("Stretch", nullptr, true);
    stretch.SetAnchorMin(Vector2f(0, 0));
    stretch.SetAnchorMax(Vector2f(1, 1));
    Log().clear();
    // The default size delta of 100 comes on top of the parent's 400, so the side is 400 + 100 =
    // 500 and the corner -0.5 * 500 = -250.
    ASSERT_TRUE(stretch.SetParent(&big, kLocalPositionStays));
    ExpectRect(stretch.GetRect(), -250, -250, 500, 500);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Stretch:Dimensions"), 1);
}

TEST_F(RectTransformTest, SpriteSizesAndPixelsPerUnitZero)
{
    SetRectTransformSpriteQuery(&QuerySprite);
    GameObject* g = CreateGameObject("Sprite");
    core::string error;
    ASSERT_NE(AddComponentByName(*g, "SpriteRenderer", &error), nullptr);
    gSpriteAnswer = true;
    // Pixels over pixels per unit give a size of 64 / 32 = 2 by 32 / 32 = 1. The pivot is where
    // the origin falls within the bounds: in x they are centred on 0.5 with extent 1, so they
    // start at -0.5 and the pivot is 0.5 / 2 = 0.25.
    gSprite = RectTransformSpriteInfo{64, 32, 32, Vector3f(0.5f, 0, 0), Vector3f(1, 0.5f, 0)};
    RectTransform* rt = static_cast<RectTransform*>(AddComponent(*g, FindTypeByName("RectTransform"), &error));
    ASSERT_NE(rt, nullptr) << error.c_str();
    EXPECT_EQ(rt->GetSizeDelta(), Vector2f(2, 1));
    EXPECT_EQ(rt->GetPivot(), Vector2f(0.25f, 0.5f));

    // Zero cannot be divided by, so the size falls back to 1 by 1. The bounds are unchanged, and
    // so is the pivot.
    gSprite.pixelsPerUnit = 0;
    rt->SmartReset();
    EXPECT_EQ(rt->GetSizeDelta(), Vector2f(1, 1));
    EXPECT_EQ(rt->GetPivot(), Vector2f(0.25f, 0.5f));
    gSpriteAnswer = false;
    SetRectTransformSpriteQuery(nullptr);
}

TEST_F(RectTransformTest, SerializedForm)
{
    RectTransform& rt = MakeRect("R");
    MakeRect("A", &rt);
    MakeRect("B", &rt);
    rt.SetAnchoredPosition(Vector2f(3, 4));
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    rt.VirtualTransfer(writer);
    writer.CompleteWriting();
    // Rotation, position and scale take 40 bytes and the five two-float rectangle fields another
    // 40. The links add 52: a 4-byte child count and four 12-byte references, to the game object,
    // two children and the father.
    EXPECT_EQ(bytes.size(), 12u + 120u);

    // The other byte order reads back the same values; reading marks the rectangle dirty.
    dynamic_array<uint8_t> swapped(MemLabel::Serialization);
    {
        MemoryCacheWriter swappedCacher(swapped);
        StreamedBinaryWrite linkless;
        linkless.Init(kSkipObjectLinks);
        linkless.SetCacheWriter(swappedCacher);
        rt.VirtualTransfer(linkless);
        linkless.CompleteWriting();
    }
    // Without links only the 80 bytes of floats remain, so reversing each group of four turns the
    // byte order. The size check also keeps the loop inside the array.
    ASSERT_EQ(swapped.size(), 80u);
    for (size_t i = 0; i < swapped.size(); i += 4)
        std::reverse(swapped.begin() + i, swapped.begin() + i + 4);
    RectTransform* copy = Object::Produce<RectTransform>();
    // Asking for the rectangle computes it and clears the dirty mark, so a mark seen after the
    // read must come from the read.
    copy->GetRect();
    ASSERT_FALSE(copy->IsRectDirty());
    MemoryCacheReader reader(swapped);
    StreamedBinaryRead read;
    read.Init(kSkipObjectLinks | kSwapEndianess);
    read.InitRead(reader, 0, swapped.size());
    copy->VirtualTransfer(read);
    EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_TRUE(copy->IsRectDirty());
    EXPECT_EQ(copy->GetChildrenCount(), 0u);
    Object::Delete(copy);
}

TEST_F(RectTransformTest, LayoutChangesReachRectangleChildrenFirst)
{
    RectTransform& parent = MakeRect("Parent", nullptr, true);
    RectTransform& child = MakeRect("Child", &parent, true);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    Transform& plain = TransformOf(MakeGameObject("Plain", &parent));
    // This rectangle has a probe too, so it would log if the change went past Plain.
    MakeRect("BelowPlain", &plain, true);
    Log().clear();
    parent.SetSizeDelta(Vector2f(300, 100));
    const std::vector<std::string> dimensions = [] {
        std::vector<std::string> d;
        for (const std::string& line : Log())
            if (line.find(":Dimensions") != std::string::npos)
                d.push_back(line);
        return d;
    }();
    // The plain child's subtree is skipped.
    EXPECT_EQ(dimensions, (std::vector<std::string>{"Child:Dimensions", "Parent:Dimensions"}));
    // Stretched over 300 by 100 with the default size delta: 300 + 100 = 400 wide and 100 + 100 =
    // 200 high.
    ExpectRect(child.GetRect(), -200, -100, 400, 200);
}

namespace
{
std::vector<std::string> CompactNodes(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeIterator it = tree.Root().FirstChild(); it; it = it.NextSibling())
        if (it.GetNode().m_MetaFlag & kTransferAsCompactValue)
            names.push_back(it.Name());
    return names;
}
}  // namespace

TEST_F(RectTransformTest, TypeTreesAndTheOldAnchoredPositionName)
{
    Transform& plain = TransformOf(MakeGameObject("Plain"));
    TypeTree plainTree;
    GenerateTypeTree(plain, plainTree, kNoTransferOptions);
    EXPECT_STREQ(plainTree.Root().Type(), "Transform");
    std::vector<std::string> fields;
    for (TypeTreeIterator it = plainTree.Root().FirstChild(); it; it = it.NextSibling())
        fields.push_back(std::string(it.Name()) + ":" + it.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_LocalRotation:Quaternionf",
                                                "m_LocalPosition:Vector3f", "m_LocalScale:Vector3f",
                                                "m_Children:vector", "m_Father:PPtr<Transform>"}));
    EXPECT_EQ(CompactNodes(plainTree), (std::vector<std::string>{"m_LocalRotation", "m_LocalPosition", "m_LocalScale"}));

    RectTransform& rt = MakeRect("R");
    rt.SetAnchoredPosition(Vector2f(12, 34));
    TypeTree tree;
    GenerateTypeTree(rt, tree, kNoTransferOptions);
    // The three of a plain transform plus both anchors, the anchored position, the size delta and
    // the pivot.
    EXPECT_EQ(CompactNodes(tree).size(), 8u);

    // Data stored under the old name loads into the anchored position.
    TypeTreeIterator anchored = tree.Root().FindChild("m_AnchoredPosition");
    ASSERT_TRUE(anchored);
    // Only the tree is renamed. The bytes hold values without field names, so they now pass for
    // data stored under the old name.
    tree.SetFieldName(anchored, "m_Position");
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        rt.VirtualTransfer(writer);
        writer.CompleteWriting();
    }
    RectTransform* copy = Object::Produce<RectTransform>();
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::BaseObject);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(*copy, reader);
    reader.EndReading();
    EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(12, 34));
    EXPECT_TRUE(copy->IsRectDirty());
    // The data includes R's game object link, but copy is not one of its components, so the link
    // is dropped before the delete.
    copy->SetGameObjectInternal(nullptr);
    Object::Delete(copy);
}

TEST_F(RectTransformTest, AnimationBindingOfTheLocalZ)
{
    const IAnimationBinding& binding = GetRectTransformPropertyBinding();
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding(core::string("m_LocalPosition.x"), false, generic));
    EXPECT_FALSE(binding.GenerateBinding(core::string("m_LocalPosition.z"), true, generic));
    ASSERT_TRUE(binding.GenerateBinding(core::string("m_LocalPosition.z"), false, generic));
    EXPECT_EQ(generic.attribute, GetRectTransformLocalPositionZAttribute());
    RectTransform& rt = MakeRect("R", nullptr, true);
    BoundCurve bound;
    EXPECT_EQ(binding.BindValue(rt, generic, bound), GetClassRecord(100002));
    // The calls below read and write through this target, so it has to be set before the first of
    // them.
    bound.targetObject = &rt;
    Log().clear();
    binding.SetFloatValue(bound, 7.5f);
    EXPECT_EQ(binding.GetFloatValue(bound), 7.5f);
    EXPECT_EQ(std::string(binding.CurveAttributeToSerializedPath(generic).c_str()), "m_LocalPosition.z");
    binding.SetFloatValue(bound, 7.5f);   // unchanged: no second awake
    EXPECT_LE(Log().size(), 1u);
}
