# The shadow scene's surface: the lit base pass and a shadow-caster pass (the set-up tests read
# which passes exist; the caster pass draws with the lit program).
shader Test/SceneCaster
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
  pass CASTER
    statetag LightMode ShadowCaster
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneLit.glsl
  end
end
