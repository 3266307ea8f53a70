# The error shader: what a shader the device cannot run draws with. Magenta, no texture.
shader Hidden/Internal-ErrorShader
subshader
  tag RenderType Opaque
  pass
    state zTest 4
    state zWrite 1
    state culling 2
    variant Solid.glsl
  end
end
