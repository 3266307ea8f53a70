# A fixture for the tests: Metal variants, one with a keyword, beside an OpenGL ES 3 one.
shader Fixture/Metal
subshader
  pass BASE
    variant FixtureMetal.metal metal
    variant FixtureMetal.metal metal FIXTURE_TINT
    variant Fixture.glsl
  end
end
