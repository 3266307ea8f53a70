# The deferred shading path's own shader as the graphics settings name it: pass 0 lights, pass 1
# composes the lighting buffer into the camera target.
shader Test/DeferredShading
subshader
  pass LIGHT
    variant SkyFaces.glsl
  end
  pass FINAL
    variant SkyFaces.glsl
  end
end
