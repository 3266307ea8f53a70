# A forward shader whose base pass writes its _Tint and whose additive passes add their light's
# colour on top, culling back faces (the test's triangle pair covers the target once).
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
    variant ForwardLightColor.glsl
  end
end
