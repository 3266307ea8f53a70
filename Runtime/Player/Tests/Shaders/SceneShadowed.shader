# The shadow frame's surface: base and additive passes with a shadowed variant each (the base pass
# also a screen-space one for the collected directional shadow), a shadow-caster pass, and the
# lit surface's passes of the deferred paths (the G-buffer, the legacy base and final passes).
shader Test/SceneShadowed
property _Color "Color" color 1 1 1 1
property _SpecColor "Specular" color 0 0 0 0
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneShadowed.glsl
    variant SceneShadowed.glsl SHADOWS_DEPTH
    variant SceneShadowed.glsl SHADOWS_SCREEN
  end
  pass ADD
    statetag LightMode ForwardAdd
    state zTest 4
    state zWrite 0
    state culling 2
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant SceneShadowed.glsl
    variant SceneShadowed.glsl SHADOWS_DEPTH
    variant SceneShadowed.glsl SHADOWS_CUBE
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
  pass CASTER
    statetag LightMode ShadowCaster
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneShadowCaster.glsl
    variant SceneShadowCaster.glsl SHADOWS_CUBE
  end
end
