# The camera frame tests' opaque surface: _Tint unlit (the render loops' flat program), with a
# shadow-caster pass so that it reaches a camera's depth texture.
shader Test/FrameFlat
property _Tint "Tint" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 0
    variant ../../../RenderLoops/Tests/Shaders/SkyFaces.glsl
  end
  pass CASTER
    statetag LightMode ShadowCaster
    state zTest 4
    state zWrite 1
    state culling 0
    variant ../../../RenderLoops/Tests/Shaders/SkyFaces.glsl
  end
end
