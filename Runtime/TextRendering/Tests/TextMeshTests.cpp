// The text mesh component over a stand-in mesh renderer: the mesh built from the laid-out text
// (character size, anchor, alignment and z offset), rebuilt only on a real text or colour change
// and after font texture rebuilds, the built-in font when none is set, a font that resolves
// nowhere leaving the mesh as it was, the renderer handed the mesh (when a component is added too),
// and the stored form.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/TextRendering/TextMesh.h"

using TextRenderingPrivate::TextMesh;

namespace
{
// What the text mesh hands the game object's renderer, as the mesh renderer's area will take it.
class StandInMeshRenderer : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(StandInMeshRenderer, Vexra::Component)
public:
    StandInMeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    Mesh* sharedMesh = nullptr;
    int meshHandOvers = 0;
    bool hasSlot = true;
    Material* firstSlot = nullptr;
};
VEXRA_IMPLEMENT_OBJECT_CLASS(StandInMeshRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(StandInMeshRenderer)

bool HandToStandIn(GameObject& go, Mesh& mesh, Material* emptySlotMaterial)
{
    auto* renderer = go.QueryComponent<StandInMeshRenderer>();
    if (renderer == nullptr)
        return false;
    renderer->sharedMesh = &mesh;
    ++renderer->meshHandOvers;
    if (emptySlotMaterial != nullptr && renderer->hasSlot && renderer->firstSlot == nullptr)
        renderer->firstSlot = emptySlotMaterial;
    return true;
}

TextRendering::Font* s_Builtin = nullptr;
TextRendering::Font* BuiltinLookup() { return s_Builtin; }

class TextMeshTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        CleanupMessageSystem();
        InitializeMessageSystem(GetTypeRegistry());
        RegisterClass(*GetTypeRegistry(), StandInMeshRenderer::MakeRegistration(23));
        RegisterClass(*GetTypeRegistry(), TextMesh::MakeRegistration(102, false, "TextRenderingPrivate"));
        InitializeTypes(*GetTypeRegistry());
        StandInMeshRenderer::GetClassTypeStatic();
        TextMesh::InitializeClass();
        MessageHandler::Get().InitializeClasses();
        InitializeComponentRules();
        TextRenderingPrivate::SetTextMeshRendererHook(&HandToStandIn);
        m_Font = MakeDynamicFont("DejaVuSans.ttf", 16);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        TextRenderingPrivate::SetTextMeshRendererHook(nullptr);
        s_Builtin = nullptr;
        TextMesh::CleanupClass();
        CleanupMessageSystem();
        TextTest::TearDown();
    }
    TextMesh& MakeText(const char* text, bool withRenderer = true)
    {
        GameObject* go = CreateGameObjectWithComponents("Text", {"Transform"});
        m_Objects.push_back(go);
        if (withRenderer)
            AddComponent(*go, StandInMeshRenderer::GetClassTypeStatic());
        auto* mesh = static_cast<TextMesh*>(AddComponentUnchecked(*go, TextMesh::GetClassTypeStatic()));
        mesh->m_Font = PPtr<TextRendering::Font>::FromInstanceID(m_Font->GetInstanceID());
        mesh->SetText(text);
        return *mesh;
    }
    static StandInMeshRenderer* RendererOf(TextMesh& text)
    {
        return text.GetGameObject().QueryComponent<StandInMeshRenderer>();
    }

    TextRendering::Font* m_Font = nullptr;
    std::vector<GameObject*> m_Objects;
};
}  // namespace

TEST_F(TextMeshTest, MeshFollowsCharacterSizeAnchorAlignmentAndOffset)
{
    TextMesh& text = MakeText("Vexra 1.0");
    Mesh* mesh = text.GetMesh();
    ASSERT_GT(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetHideFlags(), 61u);
    const AABB one = mesh->GetBounds();
    EXPECT_EQ(RendererOf(text)->sharedMesh, mesh);

    // Upper left: the block starts at x 0 and hangs below y 0 (text runs down).
    EXPECT_GE(one.GetMin().x, 0.0f);
    EXPECT_LT(one.GetMin().x, 0.3f);
    EXPECT_LE(one.GetMax().y, 0.05f);
    EXPECT_LT(one.GetMin().y, -0.5f);

    // Character size 2 doubles the positions; the z offset is not scaled.
    text.m_CharacterSize = 2.0f;
    text.m_OffsetZ = 3.0f;
    text.UpdateMesh();
    const AABB two = mesh->GetBounds();
    EXPECT_NEAR(two.GetCenter().x, 2.0f * one.GetCenter().x, 1e-4f);
    EXPECT_NEAR(two.GetCenter().y, 2.0f * one.GetCenter().y, 1e-4f);
    EXPECT_NEAR(two.GetExtent().x, 2.0f * one.GetExtent().x, 1e-4f);
    EXPECT_NEAR(two.GetCenter().z, 3.0f, 1e-5f);

    // One line: every alignment leaves the block where the anchor put it.
    text.m_CharacterSize = 1.0f;
    text.m_OffsetZ = 0.0f;
    for (int16_t alignment : {int16_t(1), int16_t(2), int16_t(3)})
    {
        text.m_Alignment = alignment;
        text.UpdateMesh();
        EXPECT_NEAR(mesh->GetBounds().GetMin().x, one.GetMin().x, 1e-4f) << alignment;
        EXPECT_NEAR(mesh->GetBounds().GetMax().x, one.GetMax().x, 1e-4f) << alignment;
    }
    // Lower right: the block ends at x 0 and sits above y 0.
    text.m_Alignment = 0;
    text.m_Anchor = 8;
    text.UpdateMesh();
    EXPECT_LE(mesh->GetBounds().GetMax().x, 0.05f);
    EXPECT_GT(mesh->GetBounds().GetMax().y, 0.5f);
}

TEST_F(TextMeshTest, RebuildsOnlyOnChangesAndAfterFontRebuilds)
{
    TextMesh& text = MakeText("abc");
    StandInMeshRenderer* renderer = RendererOf(text);
    const int built = renderer->meshHandOvers;
    text.SetText("abc");
    text.SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(renderer->meshHandOvers, built);
    text.SetColor(ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(renderer->meshHandOvers, built + 1);
    const uint32_t threeCharacters = text.GetMesh()->GetVertexCount();
    text.SetText("abcd");
    EXPECT_EQ(renderer->meshHandOvers, built + 2);
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), threeCharacters + 4);
    // A font texture rebuild regenerates every live text mesh.
    TextMesh& other = MakeText("xyz");
    const int otherBuilt = RendererOf(other)->meshHandOvers;
    TextRendering::RefreshTextMeshes();
    EXPECT_EQ(renderer->meshHandOvers, built + 3);
    EXPECT_EQ(RendererOf(other)->meshHandOvers, otherBuilt + 1);
}

TEST_F(TextMeshTest, FontFallsBackToTheBuiltinFontAndNoFontKeepsTheMesh)
{
    TextMesh& text = MakeText("Hi");
    const uint32_t vertices = text.GetMesh()->GetVertexCount();
    ASSERT_GT(vertices, 0u);
    text.m_Font = PPtr<TextRendering::Font>();
    EXPECT_EQ(text.GetFont(), nullptr);
    // Neither font resolves: the mesh stays as it was.
    text.SetText("Hello");
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), vertices);
    // The built-in font lays it out.
    s_Builtin = MakeDynamicFont("DejaVuSans.ttf", 16, "Arial");
    TextRendering::SetBuiltinFontLookup(&BuiltinLookup);
    EXPECT_EQ(text.GetFont(), s_Builtin);
    text.UpdateMesh();
    EXPECT_GT(text.GetMesh()->GetVertexCount(), vertices);
}

TEST_F(TextMeshTest, ARendererAddedLaterGetsTheMesh)
{
    TextMesh& text = MakeText("late", false);
    ASSERT_NE(text.GetMesh(), nullptr);
    auto* renderer = static_cast<StandInMeshRenderer*>(AddComponent(text.GetGameObject(), StandInMeshRenderer::GetClassTypeStatic()));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMesh, text.GetMesh());
    EXPECT_EQ(renderer->meshHandOvers, 1);
    // The font has no material: the slot is left alone.
    EXPECT_EQ(renderer->firstSlot, nullptr);
    // An inactive game object's text does not hand anything over.
    text.GetGameObject().SetActive(false);
    text.ApplyToMeshRenderer();
    EXPECT_EQ(renderer->meshHandOvers, 1);
}

TEST_F(TextMeshTest, StoredFormRoundTripsWithItsFieldNames)
{
    TextMesh& text = MakeText("stored");
    text.m_OffsetZ = 0.5f;
    text.m_Alignment = 2;
    text.m_Anchor = 4;
    text.m_CharacterSize = 0.25f;
    text.m_LineSpacing = 1.5f;
    text.m_TabSize = 8.0f;
    text.m_FontSize = 20;
    text.m_FontStyle = 3;
    text.m_Color = ColorRGBA32(1, 2, 3, 4);
    text.m_RichText = false;
    const TransferBytes bytes = WriteObjectBytes(text);

    TextMesh* copy = Object::Produce<TextMesh>();
    copy->Reset();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(copy->GetText(), "stored");
    EXPECT_EQ(copy->m_OffsetZ, 0.5f);
    EXPECT_EQ(copy->m_Alignment, 2);
    EXPECT_EQ(copy->m_Anchor, 4);
    EXPECT_EQ(copy->m_CharacterSize, 0.25f);
    EXPECT_EQ(copy->m_LineSpacing, 1.5f);
    EXPECT_EQ(copy->m_TabSize, 8.0f);
    EXPECT_EQ(copy->m_FontSize, 20);
    EXPECT_EQ(copy->m_FontStyle, 3);
    EXPECT_EQ(copy->m_Color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_FALSE(copy->m_RichText);
    EXPECT_EQ(copy->m_Font.GetInstanceID(), m_Font->GetInstanceID());

    TypeTree tree;
    GenerateTypeTree(*copy, tree, kNoTransferOptions);
    struct Field
    {
        const char* path;
        const char* type;
    };
    for (const Field& f : {Field{"m_Text", "string"}, Field{"m_OffsetZ", "float"}, Field{"m_CharacterSize", "float"},
                           Field{"m_Anchor", "SInt16"}, Field{"m_Alignment", "SInt16"}, Field{"m_TabSize", "float"},
                           Field{"m_FontSize", "int"}, Field{"m_FontStyle", "int"}, Field{"m_RichText", "bool"},
                           Field{"m_Font", "PPtr<Font>"}, Field{"m_Color", "ColorRGBA"}})
    {
        const TypeTreeIterator node = tree.Root().FindChild(f.path);
        ASSERT_TRUE(bool(node)) << f.path;
        EXPECT_STREQ(node.Type(), f.type) << f.path;
    }
    ASSERT_TRUE(bool(tree.Root().FindChild("m_Color").FindChild("rgba")));
    EXPECT_STREQ(tree.Root().FindChild("m_Color").FindChild("rgba").Type(), "unsigned int");
    Object::Delete(copy);
}
