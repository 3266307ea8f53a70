#pragma once
// TextMesh (class 102): a string turned into a mesh in its game object's space. The component owns
// one Mesh (made on first need, hidden and never saved, deleted with the component) and fills it
// from the laid-out text cache, scaled by the font's pixel scale times the character size, placed
// for the anchor and alignment and moved to the z offset. The game object's mesh renderer draws it:
// the text hands the renderer its mesh on every rebuild, and its font's material into an empty
// first material slot when the renderer is applied (on load or activation, and when a component
// is added to the game object).
//
//     TextMesh* text = gameObject.QueryComponent<TextRenderingPrivate::TextMesh>();
//     text->SetText("Vexra 1.0");            // rebuilds the mesh when the text changed
//     text->SetColor(ColorRGBA32(255, 0, 0, 255));
//
// The mesh is rebuilt on load or activation, on a text or colour change and after every font
// texture rebuild (every live text mesh); other field changes take effect at the next of these. A
// text whose font and the built-in font both fail to resolve keeps the mesh it had. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/TextRendering/Font.h"

class Material;
class Mesh;

namespace TextRenderingPrivate
{
class TextMesh : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(TextMesh, Vexra::Component)
public:
    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    ~TextMesh() override;

    // Registers the "OnDidAddComponent" handler and the font rebuilds' refresh of every text mesh.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Deletes the generated mesh.
    void MainThreadCleanup() override;

    // The generated mesh, made on first need.
    Mesh* GetMesh();
    // The component's font, or else the built-in font; null when neither resolves.
    TextRendering::Font* GetFont() const;
    const core::string& GetText() const { return m_Text; }
    void SetText(const core::string& text);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);
    // Lays the text out again into the mesh and hands the mesh to the game object's renderer.
    void UpdateMesh();
    // On an active game object with a mesh renderer: the renderer gets the mesh and, in an empty
    // first material slot, the font's material.
    void ApplyToMeshRenderer();

    // Every live text mesh rebuilds its mesh (after a font texture rebuild).
    static void RefreshAll();

    core::string m_Text;
    PPtr<TextRendering::Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;   // 0 left, 1 centre, 2 right, 3 the anchor's column
    int16_t m_Anchor = 0;      // 0..8: upper, middle, lower × left, centre, right
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;    // 0: the font's size
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_RichText = true;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void DestroyGeneratedMesh();

    Mesh* m_Mesh = nullptr;
    TextMesh* m_NextLive = nullptr;
    TextMesh* m_PreviousLive = nullptr;
};

// The game object's mesh renderer as a text mesh uses it: the renderer gets `mesh` as its shared
// mesh and, when `emptySlotMaterial` is given and the renderer's material list has a first entry
// that holds no material, that entry gets it. Returns false when the game object has no mesh
// renderer. Set by the player when it starts the text module (it sees both areas); while unset
// the text keeps its mesh to itself (it is still built, so a renderer set up later finds it
// current).
using TextMeshRendererHook = bool (*)(GameObject& gameObject, Mesh& mesh, Material* emptySlotMaterial);
void SetTextMeshRendererHook(TextMeshRendererHook hook);
}  // namespace TextRenderingPrivate
