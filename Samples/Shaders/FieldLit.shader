# The battle field's surfaces (its tiles, units, markers, props and signs): the colour times the
# main texture, lit by the scene's ambient sky colour and its main directional light (that one
# times the alpha of the map colour the field's brightness sets: its brightness factor), plus the
# flash colour, faded into the fog colour by linear fog; each further light the camera's forward
# path grades per pixel (a point or spot light, or another directional one) adds its share in a
# pass of its own, faded toward black by the same fog.
shader "Game/FieldLit"
fallback Standard
uses 0 72                  # the fallback, path id 72 of the built-in resource file
property _Color "Color" color 1 1 1 1
property _MainTex "Albedo" texture white 2
property _MapColor "Map Color" color 1 1 1 1
property _FlashColor "Flash Color" color 0 0 0 0
property _DepthOffset "Depth Offset" float 0
subshader
  tag RenderType Opaque
  lod 100
  pass FORWARD
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant FieldLit.glsl
  end
  pass ADD
    statetag LightMode ForwardAdd
    state zTest 4
    state zWrite 0
    state culling 2
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
    variant FieldLit.glsl DIRECTIONAL
    variant FieldLit.glsl POINT
    variant FieldLit.glsl SPOT
  end
end
