#pragma once
// Animation bindings of renderer state: the material references of a renderer
// ("m_Materials.Array.data[<slot>]", object-reference curves) and any shader property of its
// materials through its property block ("material.<name>" for a float, "material.<name>.<c>" for
// one component of a vector, x y z w, or of a colour, r g b a). Stateless; the animation module
// registers them for the Renderer class (binding types 21 and 22).
//
// Attribute of a material property: the name's 28-bit hash (ShaderPropertyNameHash) in bits 0-27,
// the component in bits 28-29, the kind in bits 30-31 (0 vector, 1 colour, 2 float). The bound
// value keeps the kind and component bits and replaces the hash by the name's id.
#include <cstdint>

class IAnimationBinding;

const IAnimationBinding& GetRendererMaterialSlotBinding();
// A skinned renderer's blend-shape weights: the attribute "blendShape." + a channel's name binds
// to that channel of the renderer's mesh (the bound value is its index); float curves only. The
// skinned renderer's class start-up registers it with the animation module (binding type 24).
const IAnimationBinding& GetBlendShapeWeightBinding();
enum : int32_t { kBlendShapeWeightBindingType = 24 };
const IAnimationBinding& GetRendererMaterialPropertyBinding();
// "m_Parameters.widthMultiplier" of a line or trail renderer (float curves only; the setter writes
// the renderer's own parameters, copied first while a geometry job holds them). The two classes'
// start-up registers it with the animation module: binding type 29 for lines, 30 for trails.
const IAnimationBinding& GetLineWidthMultiplierBinding();
enum : int32_t { kLineWidthBindingType = 29, kTrailWidthBindingType = 30 };

enum RendererMaterialPropertyKind : uint32_t
{
    kRendererMaterialVector = 0,
    kRendererMaterialColor = 1,
    kRendererMaterialFloat = 2,
};
