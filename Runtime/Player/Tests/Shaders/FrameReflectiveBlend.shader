# The camera frame tests' mirror between two probes: the first probe's cube and the second's mixed
# by the node's blend weight, both read along the reflected view ray.
shader Test/FrameReflectiveBlend
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 0
    variant FrameReflective.glsl BLEND_PROBES
  end
end
