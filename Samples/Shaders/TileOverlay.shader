# The battle field's tile overlay: quads over grid cells in their vertex colours times the tint,
# their alpha times "_FadeLevel" (0 hidden, 1 shown: the overlay's fades drive it), blended over
# the tiles beneath; depth tested, no depth writes, no culling (the quads lie flat on the tops).
shader "Game/TileOverlay"
property _Color "Tint" color 1 1 1 1
property _FadeLevel "Fade Level" float 0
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
    variant TileOverlay.glsl
  end
end
