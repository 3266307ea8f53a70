# Screen-space textured quads of the start-up splash and the development watermark: the main
# texture times twice the vertex colour (the callers hand the drawing colour halved), blended over
# what is already drawn; no depth test or writes, no culling.
shader Hidden/Internal-GUITexture
property _MainTex "Texture" texture white 2
subshader
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant GUITexture.glsl
  end
end
