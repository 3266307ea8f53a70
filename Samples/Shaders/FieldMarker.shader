# The battle field's cell markers: squares lying on the tiles, the marker atlas's picture
# ("_MainTex") times the tint, its alpha times "_Fade" (0 hidden, 1 shown: the marker layer's fades
# drive it), blended over the tiles beneath; depth tested, no depth writes, no culling.
shader "Game/FieldMarker"
property _MainTex "Atlas" texture white 2
property _Color "Tint" color 1 1 1 1
property _Fade "Fade" float 0
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  pass
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant FieldMarker.glsl
  end
end
