# A forward shader whose additive pass adds on top of the base pass (culling back faces: the test's
# triangle pair covers the target once).
shader Test/ForwardAdditive
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 8
    state culling 2
    variant ForwardAdditive.glsl
  end
  pass ADD
    statetag LightMode ForwardAdd
    state zTest 8
    state culling 2
    state zWrite 0
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant ForwardAdditive.glsl
  end
end
