# The camera motion-vector texture's shader (the graphics settings' "m_MotionVectors"): pass 0
# ("MotionVectors" light mode) draws the objects that moved, passes 1 and 2 the camera's motion
# over the whole target from the depth texture, pass 2 also filling the texture's own depth buffer.
shader Hidden/Internal-MotionVectors
subshader
  pass MOTIONVECTORS
    statetag LightMode MotionVectors
    state zTest 4
    state zWrite 1
    state culling 2
    variant MotionVectors.glsl OBJECT
  end
  pass CAMERA
    state zTest 8
    state zWrite 0
    state culling 0
    variant MotionVectors.glsl
  end
  pass CAMERAOWNDEPTH
    state zTest 8
    state zWrite 1
    state culling 0
    variant MotionVectors.glsl OWN_DEPTH
  end
end
