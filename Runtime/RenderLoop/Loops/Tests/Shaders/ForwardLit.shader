# An opaque forward shader: a base pass, an additive pass and a shadow-caster pass.
shader Test/ForwardLit
property _Color "Color" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    variant ForwardLit.glsl
  end
  pass ADD
    statetag LightMode ForwardAdd
    variant ForwardLit.glsl
  end
  pass CASTER
    statetag LightMode ShadowCaster
    variant ForwardLit.glsl
  end
end
