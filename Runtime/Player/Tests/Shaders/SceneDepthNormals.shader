# The acceptance scene's depth-normals replacement: opaque surfaces write their view-space normal
# and linear depth; other render types are not drawn.
shader Test/SceneDepthNormals
subshader
  tag RenderType Opaque
  pass
    state zTest 4
    state zWrite 1
    state culling 2
    variant SceneDepthNormals.glsl
  end
end
