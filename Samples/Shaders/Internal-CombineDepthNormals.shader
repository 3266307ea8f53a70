# The deferred paths' depth-normals texture ("Hidden/Internal-CombineDepthNormals"): pass 0 blits
# the G-buffer's world normal (target 2, x 0.5 + 0.5) and the depth copy into the encoding a
# camera's own depth-normals pass writes: the view-space normal in rg (stereographic, scaled by
# 1 / 1.7777) and the depth over the far plane in ba (two bytes); the sky (depth 1) keeps a normal
# facing the camera, far away.
shader Hidden/Internal-CombineDepthNormals
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant DeferredBlit.glsl DEPTH_NORMALS
  end
end
