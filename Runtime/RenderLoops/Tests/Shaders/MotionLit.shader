# An opaque forward shader with its own motion-vector pass (a deforming surface's).
shader Test/MotionLit
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    variant SkyFaces.glsl
  end
  pass MOTION
    statetag LightMode MotionVectors
    variant SkyFaces.glsl
  end
end
