# The polyline band of the scene's arcs and lines: every vertex carries its point, its neighbours
# in the normal and the tangent and its side and cap marks in the second texture coordinates; the
# vertex program widens it on the screen, facing the camera, to "_EffectValue" pixels times
# "_ObjectScale" (the object's average scale), mitred at the inner points and with round caps past
# both ends; the tint "_Color" blended over what lies beneath, its edges smoothed over a pixel.
# Depth tested, no depth writes, no culling (the band's winding follows its direction); never
# batched, which would carry the neighbours through the object's transform as directions.
shader "Game/PolylineBand"
property _Color "Tint" color 1 1 1 1
property _EffectValue "Width" float 8
property _ObjectScale "Object Scale" float 1
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  tag DisableBatching True
  pass
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant PolylineBand.glsl
  end
end
