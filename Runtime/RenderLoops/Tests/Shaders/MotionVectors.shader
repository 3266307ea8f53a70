# The graphics settings' motion-vector shader: pass 0 the objects' motion, pass 1 the camera's
# motion over the target's depth, pass 2 over its own depth.
shader Test/MotionVectors
subshader
  pass OBJECTS
    statetag LightMode MotionVectors
    variant SkyFaces.glsl
  end
  pass CAMERA
    variant SkyFaces.glsl
  end
  pass CAMERAOWNDEPTH
    variant SkyFaces.glsl
  end
end
