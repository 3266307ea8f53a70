# A sky of one colour ("_SkyTint" times "_Exposure"), drawn behind everything: the realtime GI
# bundle's skybox, which the GI renders into its environment cube.
shader "Realtime GI/Sky"
property _SkyTint "Sky" color 0.1 0.2 0.6 1
property _Exposure "Exposure" float 1
subshader
  tag Queue Background
  tag RenderType Background
  pass SKY
    state zTest 4
    state zWrite 0
    state culling 0
    variant RealtimeGISky.glsl
  end
end
