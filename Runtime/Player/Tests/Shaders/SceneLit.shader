# The acceptance scene's lit surface: a forward sub-shader (base pass: ambient and the main light;
# additive pass: one more light each; G-buffer pass of the deferred shading path) and a vertex-lit
# one, both with linear fog (the G-buffer pass has none).
shader Test/SceneLit
property _Color "Color" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneLit.glsl
  end
  pass ADD
    statetag LightMode ForwardAdd
    state zTest 4
    state zWrite 0
    state culling 2
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant SceneLit.glsl
  end
  pass GBUFFER
    statetag LightMode Deferred
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneLitGBuffer.glsl
  end
end
subshader
  tag RenderType Opaque
  pass VERTEX
    statetag LightMode Vertex
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneVertexLit.glsl
  end
end
