# The segment band of the scene's segment effects and chains: every vertex carries its own end
# point as position, the other end in its normal and its side and cap marks in the second texture
# coordinates; the vertex program widens it on the screen, facing the camera, to "_EffectValue"
# pixels times "_ObjectScale" (the object's average scale), the caps half a width past both ends
# and rounded; the tint "_Color" blended over what lies beneath, its edges smoothed over a pixel.
# Depth tested, no depth writes, no culling; never batched, which would carry the other end
# through the object's transform as a direction.
shader "Game/SegmentBand"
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
    variant SegmentBand.glsl
  end
end
