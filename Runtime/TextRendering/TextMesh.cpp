/*
 * Turns a component's string into a mesh and passes it to the game object's renderer. UpdateMesh
 * takes the laid-out text from the generator cache and copies it, scaled and placed, into the
 * component's own mesh; loading, text and colour changes and RefreshAll all lead there. Objects
 * link themselves into a list headed by s_FirstLive in the constructor and unlink in the
 * destructor, and the callback set in InitializeClass walks that list. The renderer is reached
 * through s_RendererHook, so nothing is handed over while that is null.
 */
#include "Runtime/TextRendering/TextMesh.h"

#include "Runtime/Core/Containers/Utf16Text.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/StoredColor32.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"

namespace TextRenderingPrivate
{
namespace
{
constinit TextMeshRendererHook s_RendererHook = nullptr;
// The live text meshes, for the refresh after font texture rebuilds.
constinit TextMesh* s_FirstLive = nullptr;

void ApplyOnDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<TextMesh*>(receiver)->ApplyToMeshRenderer();
}
}  // namespace

void SetTextMeshRendererHook(TextMeshRendererHook hook) { s_RendererHook = hook; }

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TextMesh)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TextMesh)

void TextMesh::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    // The handler is registered only while messages are set up and classes are not yet; a call
    // outside that window sets just the refresh callback.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidAddComponent, &ApplyOnDidAddComponent,
                                        Vexra::Component::GetClassTypeStatic());
    TextRendering::SetRefreshTextMeshesCallback(&TextMesh::RefreshAll);
}

void TextMesh::CleanupClass() { TextRendering::SetRefreshTextMeshesCallback(nullptr); }

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // New objects go in at the head, where m_PreviousLive keeps its null default. The destructor
    // relies on this: no previous object means s_FirstLive has to move on.
    m_NextLive = s_FirstLive;
    if (s_FirstLive != nullptr)
        s_FirstLive->m_PreviousLive = this;
    s_FirstLive = this;
}

TextMesh::~TextMesh()
{
    if (m_PreviousLive != nullptr)
        m_PreviousLive->m_NextLive = m_NextLive;
    else if (s_FirstLive == this)
        s_FirstLive = m_NextLive;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = m_PreviousLive;
    if (m_Mesh != nullptr)
        DestroyGeneratedMesh();
}

void TextMesh::DestroyGeneratedMesh()
{
    // The member is cleared before the delete so that it does not point at a dying mesh, and a
    // later GetMesh makes a new one.
    Mesh* mesh = m_Mesh;
    m_Mesh = nullptr;
    Object::Delete(mesh);
}

void TextMesh::MainThreadCleanup()
{
    if (m_Mesh != nullptr)
        DestroyGeneratedMesh();
    Super::MainThreadCleanup();
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
    {
        // This call can put the font's material into an empty slot. UpdateMesh passes a null
        // material, so it alone would leave the slot empty.
        ApplyToMeshRenderer();
        UpdateMesh();
    }
}

Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = Object::Produce<Mesh>(MemLabel::Font);
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetHideFlags(61);
    }
    return m_Mesh;
}

TextRendering::Font* TextMesh::GetFont() const
{
    if (TextRendering::Font* font = m_Font.Get())
        return font;
    return TextRendering::GetBuiltinFont();
}

void TextMesh::SetText(const core::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    UpdateMesh();
}

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (color == m_Color)
        return;
    m_Color = color;
    UpdateMesh();
}

void TextMesh::UpdateMesh()
{
    Mesh* mesh = GetMesh();
    TextRendering::Font* font = GetFont();
    if (font == nullptr)
        return;   // nothing to lay out with: the mesh stays as it was
    const Utf16Text text(m_Text.c_str(), MemLabel::Font);
    TextRendering::TextMeshGeneratorCacheEntry& entry = TextRendering::TextMeshGeneratorCache::Get(
        text.text(), text.length(), &font->GetImpl(), m_Anchor, m_Alignment, m_RichText, false, m_Color, m_FontSize,
        0.0f, m_TabSize, m_LineSpacing, 1.0f, m_FontStyle);
    // Without a cached mesh the previous geometry stays and the renderer is not called.
    if (entry.mesh == nullptr)
        return;
    const Vector2f o = TextRendering::TextMeshGeneratorCacheEntry::GetBlockOffset(entry, m_Alignment, false);
    const float s = font->GetImpl().m_PixelScale * m_CharacterSize;
    Matrix4x4f place, scale;
    place.SetTranslate(Vector3f(o.x * s, o.y * s, m_OffsetZ));
    // Layout space is y-down, so the negative y scale turns the text upright. With a pixel scale
    // of 0.1 and a character size of 2, s is 0.2 and a vertex at y 10 lands at -2 plus the offset.
    // The scale acts before the translation, which is why o is multiplied by s above, while
    // m_OffsetZ is used as it is.
    scale.SetScale(Vector3f(s, -s, s));
    const Matrix4x4f m = place * scale;
    mesh->CopyTransformed(*entry.mesh, m);
    mesh->SetBounds(TransformAABB(entry.mesh->GetBounds(), m));
    if (GameObject* go = GetGameObjectPtr(); go != nullptr && s_RendererHook != nullptr)
        s_RendererHook(*go, *mesh, nullptr);
}

void TextMesh::ApplyToMeshRenderer()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || s_RendererHook == nullptr)
        return;
    TextRendering::Font* font = GetFont();
    s_RendererHook(*go, *GetMesh(), font != nullptr ? font->GetDefaultMaterial() : nullptr);
}

void TextMesh::RefreshAll()
{
    for (TextMesh* text = s_FirstLive; text != nullptr;)
    {
        // The successor is read before the update, so the walk does not depend on this object's
        // links afterwards.
        TextMesh* next = text->m_NextLive;
        if (text->GetInstanceID() != 0)
            text->UpdateMesh();
        text = next;
    }
}

template <class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    // The string has a variable length, so the stream is aligned again before the numbers; the
    // same is done after the one-byte m_RichText. Field order is part of the stored layout.
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    TextRendering::StoredColor32 color{m_Color};
    transfer.Transfer(color, "m_Color");
}
}  // namespace TextRenderingPrivate
