# The acceptance scene's lit surface: a forward sub-shader (base pass: ambient and the main light;
# additive pass: one more light each; the G-buffer pass of the deferred shading path; the base and
# final passes of the legacy deferred lighting path) and a vertex-lit one, both with linear fog
# (the deferred passes have none).
shader Test/SceneLit
property _Color "Color" color 1 1 1 1
property _SpecColor "Specular" color 0 0 0 0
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
    variant SceneLitDeferred.glsl
  end
  pass PREPASSBASE
    statetag LightMode PrePassBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneLitDeferred.glsl PREPASS_BASE
  end
  pass PREPASSFINAL
    statetag LightMode PrePassFinal
    state zTest 4
    state zWrite 0
    state culling 2
    variant SceneLitDeferred.glsl PREPASS_FINAL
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
