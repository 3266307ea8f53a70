# The camera frame tests' mirror: the first reflection probe's cube read along the view ray
# reflected about the surface normal.
shader Test/FrameReflective
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 0
    variant FrameReflective.glsl
  end
end
