# A subshader made of another shader's pass.
shader Test/Uses
subshader
  usepass Test/Keywords/MAIN
end
