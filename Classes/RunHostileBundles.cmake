# Runs the player on copies of the sample bundle damaged as a new user's bundles might be, each
# made by our own writers: the bundle from its sources (vexra-serialized-file bundle), then one
# file replaced by a scene written from a text source of Samples/Hostile, cut short, rewritten with
# objects stored as other classes, copied or left out (vexra-serialized-file rewrite), or the data
# folder packed into the player data archive (vexra-archive). Each case names the exit code, the
# lines the output must hold in order and a line it must not hold.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ExpectInOrder.cmake)
file(REMOVE_RECURSE ${WORK})

function(make_bundle name)
  execute_process(COMMAND ${TOOL} bundle ${SOURCES}/Bundle ${WORK}/${name} RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "bundle ${name}: ${err}")
  endif()
endfunction()

function(write_scene name source file)
  execute_process(COMMAND ${TOOL} write ${SOURCES}/Hostile/${source} ${WORK}/${name}/Data/${file}
                  RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "write ${source}: ${err}")
  endif()
endfunction()

function(cut_short name file size)
  execute_process(COMMAND truncate -s ${size} ${WORK}/${name}/Data/${file} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "cannot cut ${name}/Data/${file}")
  endif()
endfunction()

# rewrite(<name> <file> <edit>...): the bundle's file rewritten with the tool's edits
# ("--class <class id> <class id>", "--copy <path id> <path id>", "--drop <path id>").
function(rewrite name file)
  set(path ${WORK}/${name}/Data/${file})
  execute_process(COMMAND ${TOOL} rewrite ${path} ${path}.rewritten ${ARGN} RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "rewrite ${name}/Data/${file}: ${err}")
  endif()
  file(RENAME ${path}.rewritten ${path})
endfunction()

# run_bundle(<name> <exit code> <unwanted text> <expected line>...)
function(run_bundle name expected_code unwanted)
  execute_process(COMMAND ${PLAYER} -bundle ${WORK}/${name} -frames 20 RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL ${expected_code})
    message(FATAL_ERROR "${name}: exit code ${code}, expected ${expected_code}\n${out}\n${err}")
  endif()
  expect_in_order(${name} "${out}" ${ARGN})
  # Several texts none of which may show are separated by "|".
  string(REPLACE "|" ";" unwanted_list "${unwanted}")
  foreach(text IN LISTS unwanted_list)
    string(FIND "${out}${err}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${name}: the output shows '${text}':\n${out}\n${err}")
    endif()
  endforeach()
endfunction()

# The loader behaviour its game object does not list is bound to it on load, and goes with it:
# its coroutine reads the game object's name after the next scene load replaced the world.
make_bundle(orphan-behaviour)
write_scene(orphan-behaviour orphan-behaviour.txt level0)
run_bundle(orphan-behaviour 0 "Loader on '':"
           "CheckConsistency: GameObject does not reference component MonoBehaviour. Fixing."
           "Loader on 'Host': Awake" "Loader on 'Host': 'level1' is loaded" "-> ran 20 frames")

# A component of a class the player cannot produce leaves no null entry: the load drops it,
# "Stranger" keeps its transform, "Lonely" gets one, and the shutdown destroys both cleanly.
make_bundle(unknown-class)
write_scene(unknown-class unknown-class.txt level0)
run_bundle(unknown-class 0 "Assertion failed"
           "Could not produce class with ID 4095."
           "Component could not be loaded when loading game object. Cleaning up!"
           "Transform component could not be found on game object. Adding one!"
           "-> first scene loaded; " "-> ran 20 frames")

# An animation component whose clip list claims 2^31 entries is reported as a damaged file; the
# component loads without clips and the player runs on.
make_bundle(animation-clip-count)
write_scene(animation-clip-count animation-clip-count.txt level0)
run_bundle(animation-clip-count 0 "AddressSanitizer"
           "The file '${WORK}/animation-clip-count/Data/level0' is corrupted! Remove it and launch vexra again!\n[Position out of bounds!]"
           "-> first scene loaded; " "-> ran 20 frames")

# The data folder packed into the player data archive runs as the unpacked one does.
make_bundle(archive-only)
file(RENAME ${WORK}/archive-only/Data ${WORK}/archive-only/Unpacked)
file(MAKE_DIRECTORY ${WORK}/archive-only/Data)
execute_process(COMMAND ${ARCHIVE} pack ${WORK}/archive-only/Unpacked ${WORK}/archive-only/Data/data.vexra3d
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "pack: ${err}")
endif()
file(REMOVE_RECURSE ${WORK}/archive-only/Unpacked)
run_bundle(archive-only 0 "Player data archive not found"
           "Spinner on 'Spinner': Awake" "-> first scene loaded; " "Loader on 'Loader': 'level1' is loaded"
           "Survivor on 'Survivor': still here after 'level1' was loaded" "-> ran 20 frames")

# A first scene cut short ends the player with 1, before any frame.
make_bundle(truncated-first-scene)
cut_short(truncated-first-scene level0 200)
run_bundle(truncated-first-scene 1 "-> ran "
           "Unknown error occurred while loading '${WORK}/truncated-first-scene/Data/level0'."
           "The first scene 'Assets/Scenes/level0.vexra' could not be loaded, quitting player!\n")

# A scene load that fails completes as failed: the loader's script sees it, the first scene runs on.
make_bundle(truncated-second-scene)
cut_short(truncated-second-scene level1 200)
run_bundle(truncated-second-scene 0 "'level1' is loaded"
           "Unknown error occurred while loading '${WORK}/truncated-second-scene/Data/level1'."
           "Loader: 'level1' failed to load" "-> ran 20 frames")

# Global managers the player cannot run without stop it with one line and exit code 1 before any
# script runs (the initialize-on-load methods print "Boot: ..."): the time manager stored under the
# tag manager's class id (its tree still the time manager's layout, so the reader refuses it), the
# scripting manager copied into the delayed-call manager's place, a second scripting manager past
# the slots, no delayed-call manager.
set(managers_stop "PlayerInitEngineNoGraphics settings: The global managers file holds")
make_bundle(time-manager-as-tag-manager)
rewrite(time-manager-as-tag-manager globalgamemanagers --class 5 78)
run_bundle(time-manager-as-tag-manager 1 "Boot:"
           "The file '${WORK}/time-manager-as-tag-manager/Data/globalgamemanagers' stores the object of path id 8 as class TagManager, but its type tree is the layout of class TimeManager: the object is not loaded."
           "${managers_stop} no TimeManager (internal index #7): the player cannot run without it.\n"
           "   engine intialization failed\n")
make_bundle(scripting-manager-in-delayed-calls-place)
rewrite(scripting-manager-in-delayed-calls-place globalgamemanagers --copy 6 9)
run_bundle(scripting-manager-in-delayed-calls-place 1 "Boot:"
           "${managers_stop} a second MonoManager (local id 9) besides the one of internal index #5: the player needs exactly one.\n"
           "   engine intialization failed\n")
make_bundle(second-scripting-manager)
rewrite(second-scripting-manager globalgamemanagers --copy 6 40)
run_bundle(second-scripting-manager 1 "Boot:"
           "${managers_stop} a second MonoManager (local id 40) besides the one of internal index #5: the player needs exactly one.\n")
make_bundle(no-delayed-call-manager)
rewrite(no-delayed-call-manager globalgamemanagers --drop 9)
run_bundle(no-delayed-call-manager 1 "Boot:"
           "${managers_stop} no DelayedCallManager (internal index #8): the player cannot run without it.\n")

# The global managers' assets file (the scripts and the preload table) cut to a header that does
# not open stops the start with its one line before any manager is resolved over it; its scripts
# stored as a class the player does not make stop it with one line before the first scene is read,
# as an unreadable first scene (exit code 1, no frame, no behaviour's missing-script line).
make_bundle(unreadable-manager-assets)
cut_short(unreadable-manager-assets globalgamemanagers.assets 60)
run_bundle(unreadable-manager-assets 1 "Recursive Serialization"
           "PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n")
make_bundle(scripts-of-an-unknown-class)
rewrite(scripts-of-an-unknown-class globalgamemanagers.assets --class 115 999)
run_bundle(scripts-of-an-unknown-class 1 "-> ran |The referenced script on this Behaviour is missing!"
           "a class this player does not make: they are not loaded."
           "scripts the managers list reads as a script: the bundle's scripts did not load."
           "The first scene 'Assets/Scenes/level0.vexra' could not be loaded, quitting player!\n")

# An optional manager may be missing or refused: without the audio manager, and with it stored under
# the tag manager's class id, the scenes and their scripts run.
make_bundle(no-audio-manager)
rewrite(no-audio-manager globalgamemanagers --drop 4)
run_bundle(no-audio-manager 0 "global managers file"
           "Boot: before the first scene loads" "Spinner on 'Spinner': Awake" "-> ran 20 frames")
make_bundle(audio-manager-as-tag-manager)
rewrite(audio-manager-as-tag-manager globalgamemanagers --class 11 78)
run_bundle(audio-manager-as-tag-manager 0 "global managers file"
           "stores the object of path id 4 as class TagManager, but its type tree is the layout of class AudioManager: the object is not loaded."
           "Spinner on 'Spinner': Awake" "-> ran 20 frames")

# A first scene whose every object is stored under another producible class's id (game objects as
# transforms and back, behaviours as cameras, the render settings as lightmap settings): each is
# refused with its file and path id, and the first scene fails as an unreadable one does.
make_bundle(first-scene-of-other-classes)
rewrite(first-scene-of-other-classes level0 --class 1 4 --class 4 1 --class 114 20 --class 104 157)
run_bundle(first-scene-of-other-classes 1 "-> ran "
           "The file '${WORK}/first-scene-of-other-classes/Data/level0' stores the object of path id 1 as class Transform, but its type tree is the layout of class GameObject: the object is not loaded."
           "The file '${WORK}/first-scene-of-other-classes/Data/level0' stores the object of path id 2 as class GameObject, but its type tree is the layout of class Transform: the object is not loaded."
           "stores the object of path id 3 as class Camera, but its type tree is the layout of class MonoBehaviour"
           "stores the object of path id 14 as class LightmapSettings, but its type tree is the layout of class RenderSettings"
           "The first scene '${WORK}/first-scene-of-other-classes/Data/level0' holds no game object."
           "The first scene 'Assets/Scenes/level0.vexra' could not be loaded, quitting player!\n")
