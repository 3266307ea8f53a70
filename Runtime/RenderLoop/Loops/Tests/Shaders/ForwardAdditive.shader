# A forward shader whose additive pass adds its _Tint on top of the base pass, culling back
# faces (the test's triangle pair covers the target once).
shader Test/ForwardAdditive
property _Tint "Tint" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 8
    state culling 2
    variant SkyFaces.glsl
  end
  pass ADD
    statetag LightMode ForwardAdd
    state zTest 8
    state culling 2
    state zWrite 0
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant SkyFaces.glsl
  end
end
