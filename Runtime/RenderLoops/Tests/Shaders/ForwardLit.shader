# An opaque forward shader: a base pass, an additive pass and a shadow-caster pass.
# (The fixture program of the cube-face sky serves: the draw tests read the passes, not the pixels.)
shader Test/ForwardLit
property _Tint "Tint" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    variant SkyFaces.glsl
  end
  pass ADD
    statetag LightMode ForwardAdd
    variant SkyFaces.glsl
  end
  pass CASTER
    statetag LightMode ShadowCaster
    variant SkyFaces.glsl
  end
end
