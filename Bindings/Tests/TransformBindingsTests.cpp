/*
 * Calls the transform and rect-transform bindings with wrapped native objects and checks what
 * comes back. A test builds its own small hierarchy, wraps the transforms, and passes the wrappers
 * to the ICall_ functions, with vectors, quaternions and matrices crossing by pointer. Steps
 * inside a test depend on their order, since later expectations rest on poses and parents set
 * earlier. Computed floats are compared with a tolerance, while wrapper identity and stored values
 * are compared exactly.
 */
#include <cmath>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
class TransformBindingsTest : public BindingsTest
{
};

}  // namespace

// Resolution is checked by address: both sides are cast to the table's common function type, so a
// name bound to the wrong function fails even if the signatures match.
TEST_F(TransformBindingsTest, NamesResolveThroughTheTableWithAndWithoutParameterLists)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Transform::get_root"),
              reinterpret_cast<cv::InternalFunction>(&Transform_get_root));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Transform::INTERNAL_CALL_LookAt(VexraEngine.Transform,"
                                      "VexraEngine.Vector3&,VexraEngine.Vector3&)"),
              reinterpret_cast<cv::InternalFunction>(&Transform_INTERNAL_CALL_LookAt));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.RectTransform::INTERNAL_set_pivot"),
              reinterpret_cast<cv::InternalFunction>(&RectTransform_INTERNAL_set_pivot));
}

TEST_F(TransformBindingsTest, NullAndDestroyedThisRaiseEmptyNullReference)
{
    GameObject* gameObject = MakeGameObject("Gone");
    ScriptingObject* wrapper = Wrap(&TransformOf(gameObject));
    ASSERT_NE(wrapper, nullptr);
    // A successful call on the live object comes first, so the exception after DestroyObject is
    // due to the destruction and not to a wrapper that was unusable from the start.
    EXPECT_EQ(ICall_Transform_get_childCount(wrapper), 0);
    DestroyObject(gameObject);
    Vector3f value;
    EXPECT_MANAGED_THROW(ICall_Transform_INTERNAL_get_position(wrapper, &value), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(ICall_Transform_get_root(static_cast<ScriptingObject*>(nullptr)),
                         System::NullReferenceException, "");
}

TEST_F(TransformBindingsTest, PositionsRotationsAndConversions)
{
    GameObject* parent = MakeGameObject("Parent");
    GameObject* child = MakeGameObject("Child", &TransformOf(parent));
    ScriptingObject* p = Wrap(&TransformOf(parent));
    ScriptingObject* c = Wrap(&TransformOf(child));
    // The child's world z is the parent's z plus the scaled local z: 3 + 2 * 5 = 13. The child
    // keeps its own scale of 1, so its lossy scale equals the parent's 2.
    const Vector3f parentPosition(1, 2, 3), local(0, 0, 5), scale(2, 2, 2);
    ICall_Transform_INTERNAL_set_position(p, &parentPosition);
    ICall_Transform_INTERNAL_set_localScale(p, &scale);
    ICall_Transform_INTERNAL_set_localPosition(c, &local);
    Vector3f out;
    ICall_Transform_INTERNAL_get_position(c, &out);
    EXPECT_TRUE(Near(out, Vector3f(1, 2, 13)));
    ICall_Transform_INTERNAL_get_lossyScale(c, &out);
    EXPECT_TRUE(Near(out, scale));
    const Vector3f point(0, 0, 1);
    ICall_Transform_INTERNAL_CALL_TransformPoint(p, &point, &out);
    EXPECT_TRUE(Near(out, Vector3f(1, 2, 5)));
    // The same variable is input and output, so the binding has to take the point in before it
    // writes the result. Here z goes back from 5 to (5 - 3) / 2 = 1.
    ICall_Transform_INTERNAL_CALL_InverseTransformPoint(p, &out, &out);
    EXPECT_TRUE(Near(out, point));
    // A vector takes the scale but not the position, so z becomes 2. A direction takes neither, so
    // z stays 1; only rotation would change it.
    ICall_Transform_INTERNAL_CALL_TransformVector(p, &point, &out);
    EXPECT_TRUE(Near(out, Vector3f(0, 0, 2)));
    ICall_Transform_INTERNAL_CALL_TransformDirection(p, &point, &out);
    EXPECT_TRUE(Near(out, point));
    Matrix4x4f matrix;
    ICall_Transform_INTERNAL_get_localToWorldMatrix(p, &matrix);
    // Element (0, 3) is the x translation and (0, 0) the x scale. The second reads a plain 2 only
    // while the parent is unrotated, so the matrix is read before the rotation is set below.
    EXPECT_FLOAT_EQ(matrix.Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(matrix.Get(0, 0), 2.0f);

    // A quarter turn about y has a quaternion y of sin(45 degrees), about 0.707. Turning the
    // parent leaves the child's local rotation at identity (w = 1) but shows in its world
    // rotation. Absolute values are compared because q and -q are the same rotation.
    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f::yAxis, 1.5707964f);
    ICall_Transform_INTERNAL_set_rotation(p, &quarter);
    Quaternionf rotation;
    ICall_Transform_INTERNAL_get_localRotation(c, &rotation);
    EXPECT_NEAR(rotation.w, 1.0f, 1e-5f);
    ICall_Transform_INTERNAL_get_rotation(c, &rotation);
    EXPECT_NEAR(std::fabs(rotation.y), std::fabs(quarter.y), 1e-5f);
}

TEST_F(TransformBindingsTest, LookAtFacesTheTargetAndIgnoresItsOwnPosition)
{
    GameObject* gameObject = MakeGameObject("Eye");
    ScriptingObject* t = Wrap(&TransformOf(gameObject));
    const Vector3f origin(0, 0, 0), up(0, 1, 0), target(10, 0, 0);
    ICall_Transform_INTERNAL_CALL_LookAt(t, &target, &up);
    Vector3f forward;
    const Vector3f z(0, 0, 1);
    ICall_Transform_INTERNAL_CALL_TransformDirection(t, &z, &forward);
    EXPECT_TRUE(Near(forward, Vector3f(1, 0, 0)));
    Quaternionf before, after;
    ICall_Transform_INTERNAL_get_rotation(t, &before);
    // Looking at its own position gives a zero direction, from which no rotation follows. The
    // comparison is by bytes, so even a recomputed but nearly equal rotation would fail.
    ICall_Transform_INTERNAL_CALL_LookAt(t, &origin, &up);   // its own position
    ICall_Transform_INTERNAL_get_rotation(t, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    const Vector3f above(0, 5, 0);   // parallel to up: the shortest rotation from forward
    ICall_Transform_INTERNAL_CALL_LookAt(t, &above, &up);
    ICall_Transform_INTERNAL_CALL_TransformDirection(t, &z, &forward);
    EXPECT_TRUE(Near(forward, Vector3f(0, 1, 0)));
}

TEST_F(TransformBindingsTest, HierarchyNavigationAndSiblingOrder)
{
    GameObject* root = MakeGameObject("Root");
    Transform& r = TransformOf(root);
    // A, B and C get sibling indices 0, 1 and 2 in creation order, and Leaf hangs below B. The
    // lookups and index checks that follow count on this order.
    GameObject* a = MakeGameObject("A", &r);
    GameObject* b = MakeGameObject("B", &r);
    GameObject* c = MakeGameObject("C", &r);
    GameObject* leaf = MakeGameObject("Leaf", &TransformOf(b));
    ScriptingObject* rw = Wrap(&r);
    ScriptingObject* aw = Wrap(&TransformOf(a));
    ScriptingObject* leafw = Wrap(&TransformOf(leaf));

    EXPECT_EQ(ICall_Transform_get_childCount(rw), 3);
    // These comparisons are of wrapper pointers, so they also require that one native transform is
    // handed out as the same wrapper each time.
    EXPECT_EQ(ICall_Transform_get_root(leafw), rw);
    EXPECT_EQ(ICall_Transform_get_root(rw), rw);
    EXPECT_EQ(ICall_Transform_get_parentInternal(rw), nullptr);
    EXPECT_EQ(ICall_Transform_get_parentInternal(aw), rw);
    EXPECT_EQ(ICall_Transform_GetChild(rw, 2), Wrap(&TransformOf(c)));
    // Valid indices run from 0 to 2 with three children; -1 and 3 are the nearest values outside
    // on either side.
    EXPECT_MANAGED_THROW(ICall_Transform_GetChild(rw, -1), VexraEngine::VexraException, "Transform child out of bounds");
    EXPECT_MANAGED_THROW(ICall_Transform_GetChild(rw, 3), VexraEngine::VexraException, "Transform child out of bounds");

    EXPECT_EQ(ICall_Transform_IsChildOf(leafw, rw), 1);
    // A transform counts as a child of itself, and deeper descendants count too, as Leaf under
    // Root showed above.
    EXPECT_EQ(ICall_Transform_IsChildOf(rw, rw), 1);
    EXPECT_EQ(ICall_Transform_IsChildOf(aw, leafw), 0);
    EXPECT_MANAGED_THROW(ICall_Transform_IsChildOf(aw, static_cast<ScriptingObject*>(nullptr)),
                         System::NullReferenceException, "");

    EXPECT_EQ(ICall_Transform_Find(rw, cv::Str("B/Leaf").Get()), leafw);
    EXPECT_EQ(ICall_Transform_Find(rw, cv::Str("").Get()), rw);
    EXPECT_EQ(ICall_Transform_Find(rw, cv::Str("b/leaf").Get()), nullptr);

    // -1 and a large index both mean the last place; a root ignores them.
    ICall_Transform_SetSiblingIndex(aw, -1);
    EXPECT_EQ(ICall_Transform_GetSiblingIndex(aw), 2);
    // A is moved to the front so that the next call with 1000 has a real move to make, from 0 to
    // 2.
    ICall_Transform_SetAsFirstSibling(aw);
    EXPECT_EQ(ICall_Transform_GetSiblingIndex(aw), 0);
    ICall_Transform_SetSiblingIndex(aw, 1000);
    EXPECT_EQ(ICall_Transform_GetSiblingIndex(aw), 2);
    ICall_Transform_SetSiblingIndex(rw, 5);
    EXPECT_EQ(ICall_Transform_GetSiblingIndex(rw), 0);

    ICall_Transform_set_hasChanged(rw, 0);
    EXPECT_EQ(ICall_Transform_get_hasChanged(rw), 0);
    // The flag is stored as a boolean: a nonzero 7 reads back as 1.
    ICall_Transform_set_hasChanged(rw, 7);
    EXPECT_EQ(ICall_Transform_get_hasChanged(rw), 1);
}

TEST_F(TransformBindingsTest, ReparentingKeepsWorldOrLocalValuesAndDetachesChildren)
{
    GameObject* holder = MakeGameObject("Holder");
    GameObject* item = MakeGameObject("Item");
    ScriptingObject* hw = Wrap(&TransformOf(holder));
    ScriptingObject* iw = Wrap(&TransformOf(item));
    const Vector3f at(5, 0, 0), itemAt(1, 0, 0);
    ICall_Transform_INTERNAL_set_position(hw, &at);
    ICall_Transform_INTERNAL_set_position(iw, &itemAt);

    // With the holder at x = 5, keeping the world x of 1 means the local x becomes 1 - 5 = -4.
    // Unparenting below also keeps the world pose, which brings the local x back to 1 for the
    // SetParent case.
    ICall_Transform_set_parentInternal(iw, hw);   // keeps the world pose
    Vector3f out;
    ICall_Transform_INTERNAL_get_position(iw, &out);
    EXPECT_TRUE(Near(out, itemAt));
    ICall_Transform_set_parentInternal(iw, static_cast<ScriptingObject*>(nullptr));
    EXPECT_EQ(ICall_Transform_get_parentInternal(iw), nullptr);
    // The final 0 asks for local values to be kept, so local x = 1 under the holder gives a world
    // x of 5 + 1 = 6.
    ICall_Transform_SetParent(iw, hw, 0);   // keeps the local values
    ICall_Transform_INTERNAL_get_position(iw, &out);
    EXPECT_TRUE(Near(out, Vector3f(6, 0, 0)));

    // A second child makes DetachChildren empty a list of more than one entry.
    MakeGameObject("Second", &TransformOf(holder));
    ICall_Transform_DetachChildren(hw);
    EXPECT_EQ(ICall_Transform_get_childCount(hw), 0);
    ICall_Transform_INTERNAL_get_position(iw, &out);
    EXPECT_TRUE(Near(out, Vector3f(6, 0, 0)));
}

TEST_F(TransformBindingsTest, RectTransformProperties)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Panel", {"RectTransform"});
    // This object is not made through MakeGameObject, so its instance ID is added to m_Made by
    // hand.
    m_Made.push_back(gameObject->GetInstanceID());
    ScriptingObject* w = Wrap(gameObject->GetTransform());
    ASSERT_NE(w, nullptr);
    // The wrapper's class follows the native component's real type, although it was reached
    // through the general GetTransform.
    EXPECT_EQ(Scripting::GetObjectClass(w), VexraEngine::RectTransform::StaticClass());
    const Vector2f pivot(0.25f, 0.75f), size(100, 50);
    ICall_RectTransform_INTERNAL_set_pivot(w, &pivot);
    ICall_RectTransform_INTERNAL_set_sizeDelta(w, &size);
    Vector2f out;
    ICall_RectTransform_INTERNAL_get_pivot(w, &out);
    EXPECT_EQ(out.x, 0.25f);
    EXPECT_EQ(out.y, 0.75f);
    Rectf rect;
    ICall_RectTransform_INTERNAL_get_rect(w, &rect);
    EXPECT_FLOAT_EQ(rect.width, 100.0f);
    // The rect is measured from the pivot: x = -0.25 * 100 = -25. Its width equals the size delta
    // here because the panel has no parent rect to stretch with.
    EXPECT_FLOAT_EQ(rect.x, -25.0f);
}
