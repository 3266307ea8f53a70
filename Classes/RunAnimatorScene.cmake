# Runs the player on the animator scene, written here from its text sources (Samples/AnimatorBundle:
# the animation tests' generic fixture scene, two characters on the locomotion controller, its
# parameters and layer weights set by an AnimatorDriver script; and their humanoid fixture scene,
# two humanoids with foot IK, a look-at target and hand and foot goals from a HumanIKReacher script
# and a StateLogger state machine behaviour). The player runs once with one job worker and once
# with four ("-job-workers"). The generic characters' per-frame local poses, "OnAnimatorMove" root
# motions and clip events must match GOLDEN_PREFIX's goldens (Transforms.txt, Moves.txt,
# Events.txt), numbers within 1e-5; the humanoids' world poses the animation tests' own golden of
# that scene (SHARED_HUMANOID_TRANSFORMS, within 1e-4), their root motions, "OnAnimatorIK" calls,
# clip events and behaviour messages HUMANOID_PREFIX's (Moves.txt, IK.txt, Events.txt, States.txt);
# the sprites a clip's object-reference curve puts into a script's field GOLDEN_PREFIX's
# Sprites.txt. Both poses are the same text on one and on four workers.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
write_bundle(${TOOL} ${SOURCES} ${WORK}/bundle)
foreach(workers 1 4)
  run_player_with_workers(${PLAYER} ${WORK}/bundle ${FRAMES} ${workers} out)
  refuse_in_log("${out}${out_err}" "Exception: " "AnimatorDriver: " "is missing" "has no receiver" "(no animator)" "SpriteLogger: ")
  foreach(log Transforms Moves Events Sprites)
    compare_with_golden("${out}" "Animator${log}: " ${GOLDEN_PREFIX}${log}.txt ${WORK}/${log}-${workers}.txt)
  endforeach()
  compare_with_golden("${out}" "HumanoidTransforms: " ${SHARED_HUMANOID_TRANSFORMS} ${WORK}/HumanoidTransforms-${workers}.txt 100)
  foreach(log Moves IK Events States)
    compare_with_golden("${out}" "Humanoid${log}: " ${HUMANOID_PREFIX}${log}.txt ${WORK}/Humanoid${log}-${workers}.txt)
  endforeach()
endforeach()
# One and four workers give the same poses to the last digit logged, not only within the goldens'
# tolerance.
foreach(log Transforms HumanoidTransforms)
  file(READ ${WORK}/${log}-1.txt one)
  file(READ ${WORK}/${log}-4.txt four)
  if(NOT one STREQUAL four)
    message(FATAL_ERROR "the ${log} lines of one worker (${WORK}/${log}-1.txt) and of four (${WORK}/${log}-4.txt) differ")
  endif()
endforeach()
