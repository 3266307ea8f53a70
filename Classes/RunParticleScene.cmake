# Runs the player on the scripted particle scene, written here from its text sources
# (Samples/ParticleBundle/Scripted: a particle system that a script makes emit, whose particles it
# reads and sends at two collision planes, and whose collision events it reads plane by plane). The
# player runs once with one job worker and once with four (the systems update on job threads); both
# runs' driver lines must match the golden text, numbers within 1e-5.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
write_bundle(${TOOL} ${SOURCES} ${WORK}/bundle)
foreach(workers 1 4)
  run_player_with_workers(${PLAYER} ${WORK}/bundle ${FRAMES} ${workers} out)
  refuse_in_log("${out}${out_err}" "Exception: " "ParticleDriver: " "is missing")
  compare_with_golden("${out}" "ParticleDriver on " ${GOLDEN} ${WORK}/driver-${workers}.txt)
endforeach()
