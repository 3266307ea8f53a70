# Runs the player on the scripted physics scene, written here from its text sources
# (Samples/PhysicsBundle/Scripted: a ball with a rigid body dropped onto a box collider and a crate
# with a 2D body dropped onto a 2D box, each watched by its probe script, which logs the fall, that
# it comes to rest, and what a ray cast down from above hits; beside them a particle system with
# children stopped, played and driven at two planes, a legacy clip played, an animator cross-faded
# and an audio clip filled through its reader callback, each logged by its probe). The player runs once with one job
# worker and once with four ("-job-workers", whatever processors the machine has); both runs' probe
# lines must match the golden text, numbers within 1e-5 (words of three decimals exactly).
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
write_bundle(${TOOL} ${SOURCES} ${WORK}/bundle)
foreach(workers 1 4)
  run_player_with_workers(${PLAYER} ${WORK}/bundle ${FRAMES} ${workers} out)
  refuse_in_log("${out}${out_err}" "Exception: " "PhysicsProbe: " "SparkProbe: " "MotionProbe: " "is missing")
  compare_with_golden("${out}" "Probe on " ${GOLDEN} ${WORK}/probes-${workers}.txt)
endforeach()
