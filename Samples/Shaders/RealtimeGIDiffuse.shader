# A diffuse surface lit by the realtime GI lightmap alone: the colour times the main texture times
# the decoded irradiance of its dynamic lightmap; its meta pass gives the GI the same albedo.
shader "Realtime GI/Diffuse"
property _Color "Color" color 1 1 1 1
property _MainTex "Albedo" texture white 2
subshader
  tag RenderType Opaque
  lod 100
  pass FORWARD
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant RealtimeGIDiffuse.glsl
    variant RealtimeGIDiffuse.glsl DYNAMICLIGHTMAP_ON
  end
  pass META
    statetag LightMode Meta
    state culling 0
    state zTest 8
    state zWrite 0
    variant RealtimeGIDiffuse.glsl META_PASS
  end
end
