# Copies one mip of a cube map into a face of a cube render target: "_MainTex" sampled at level
# "_Level" along the quad's direction.
shader Hidden/CubeCopy
property _MainTex "Cube" texture black 4
property _Level "Level" float 0
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant CubeCopy.glsl
  end
end
