#pragma once
// A material's saved property values: three maps keyed by property name id (floats, colours and
// texture environments) in the form the user gave them (colours and gamma-flagged floats in gamma
// space). They are what a material stores; its runtime ShaderPropertySheet is built from the
// shader's defaults and these values.
//
//     VexraPropertySheet saved;
//     saved.m_Floats[ShaderPropertyName::Find("_Cutoff")] = 0.5f;
//     saved.AddNewProperties(shaderDefaults);       // every property the shader declares
//     saved.AssignDefinedProperties(runtimeSheet);  // saved values into the runtime sheet
//
// Writers take each map sorted by name text (GetSorted*), so stored data does not depend on the
// order in which ids were handed out.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/PPtr.h"

class ShaderPropertySheet;
class Texture;

struct VexraTexEnv
{
    PPtr<Texture> m_Texture;                // none by default
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);

    friend bool operator==(const VexraTexEnv& a, const VexraTexEnv& b)
    {
        return a.m_Texture == b.m_Texture && a.m_Scale == b.m_Scale && a.m_Offset == b.m_Offset;
    }
};

class VexraPropertySheet
{
public:
    using TexEnvMap = std::map<int32_t, VexraTexEnv>;
    using FloatMap = std::map<int32_t, float>;
    using ColorMap = std::map<int32_t, ColorRGBAf>;

    // Copies the saved values whose ids the sheet already holds (floats, colours, then textures
    // with their scale and offset); other saved entries and sheet properties stay as they are.
    void AssignDefinedProperties(ShaderPropertySheet& sheet) const;
    // Adds the sheet's properties that the maps lack, with the sheet's values (back in gamma
    // space); derived vectors are skipped, a texture takes its "_ST" vector as scale and offset.
    // True when anything was added.
    bool AddNewProperties(const ShaderPropertySheet& sheet);
    // Copies the other's entries whose ids these maps lack.
    void AddMissingFrom(const VexraPropertySheet& other);

    // Each map's entries sorted by property name text (byte order).
    void GetSortedTexEnvs(std::vector<std::pair<int32_t, VexraTexEnv>>& out) const;
    void GetSortedFloats(std::vector<std::pair<int32_t, float>>& out) const;
    void GetSortedColors(std::vector<std::pair<int32_t, ColorRGBAf>>& out) const;

    void Clear()
    {
        m_TexEnvs.clear();
        m_Floats.clear();
        m_Colors.clear();
    }

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// Whether property a's name text comes before b's (byte order).
bool CompareFastPropertyNamesByText(int32_t a, int32_t b);
