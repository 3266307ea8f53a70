# One step of a cube map's blurred mip chain: the average of (2 "_Radius")^2 taps of "_MainTex" at
# level "_Level" around the quad's direction, "_Texel" * "_Scale" apart in the face's plane.
shader Hidden/CubeBlur
property _MainTex "Cube" texture black 4
property _Texel "Texel" float 0
property _Level "Level" float 0
property _Scale "Scale" float 1
property _Radius "Radius" float 3
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    variant CubeBlur.glsl
  end
end
