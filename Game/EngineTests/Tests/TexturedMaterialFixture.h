#pragma once
// The stepped-clock scene with small textures and materials that hold them under the texture
// scroll record's two properties, declared the way a shader declares its texture properties, and
// materials declaring a float or a colour property.
#include <cstdint>
#include <utility>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Scene/Support/DecorationNames.h"
#include "Runtime/Materials/Material.h"

class TexturedMaterialTest : public GameClockSceneTest
{
protected:
    VexraEngine::Texture2D* NewTexture()
    {
        auto* texture = cv::New<VexraEngine::Texture2D>();
        texture->Construct(4, 4);
        m_Made.push_back(Native(texture)->GetInstanceID());
        return texture;
    }
    // A material holding the textures given (null: the property is missing).
    VexraEngine::Material* TexturedMaterial(const char* name, VexraEngine::Texture* main, VexraEngine::Texture* second)
    {
        VexraEngine::Material* material = NewMaterial(name);
        const std::pair<const char*, VexraEngine::Texture*> slots[] = {
            {Game::DecorationNames::kMainTextureProperty, main}, {Game::DecorationNames::kSecondTextureProperty, second}};
        for (const auto& [property, texture] : slots)
        {
            if (texture == nullptr)
                continue;
            const int32_t id = VexraEngine::Shader::PropertyToID(cv::Str(property));
            static_cast<::Material*>(Native(material))->GetSavedProperties().m_TexEnvs[id];
            material->SetTextureOffset(id, Vector2f(0.0f, 0.0f));
            material->SetTexture(id, texture);
        }
        return material;
    }
    // A material declaring a float and a colour property (a null name declares none).
    VexraEngine::Material* MaterialWith(const char* name, const char* floatProperty, const char* colorProperty)
    {
        VexraEngine::Material* material = NewMaterial(name);
        auto& saved = static_cast<::Material*>(Native(material))->GetSavedProperties();
        if (floatProperty != nullptr)
        {
            const int32_t id = VexraEngine::Shader::PropertyToID(cv::Str(floatProperty));
            saved.m_Floats[id] = 0.0f;
            material->SetFloat(id, 0.0f);
        }
        if (colorProperty != nullptr)
        {
            const int32_t id = VexraEngine::Shader::PropertyToID(cv::Str(colorProperty));
            saved.m_Colors[id] = ColorRGBAf(0, 0, 0, 0);
            material->SetColor(id, ColorRGBAf(0, 0, 0, 0));
        }
        return material;
    }
    static Vector2f MainOffset(VexraEngine::Material* material)
    {
        return material->GetTextureOffset(cv::Str(Game::DecorationNames::kMainTextureProperty));
    }
};
