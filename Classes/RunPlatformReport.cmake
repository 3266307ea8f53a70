# Runs the player on the services bundle (written at build time from Samples/ServicesBundle: its
# Info.plist and a scene whose Sample.PlatformReport logs what VexraEngine.Application says) and
# checks each value it prints: the identifier and version from the bundle's Info.plist, the store
# install mode and installer name without a provisioning profile, the development mode with one
# (a copy of the bundle with an "embedded.mobileprovision"), the system language from LANG, and the
# platform. Internet reachability follows the machine's interfaces: where a new network namespace
# can be made (unshare, ip), the player runs in one with only the loopback (0), with a pair of
# local interfaces up (2) and with a pair of carrier modems up (1); elsewhere (or without the ip
# tool and virtual interface pairs, for the last two) the value is only checked to be one of the
# three. The probe also prints the folders (the bundle's "Data" and "Data/Raw", the sandbox's
# "Documents", made by the query), the system family and device type and the screen, then quits:
# the player ends with 0 after that frame although more frames were allowed. It reads and saves
# three preferences; the next run of the player (the profiled copy, same identifier and sandbox)
# reads them back and deletes the name, the third run reads the name's default again and the
# others' new values, and the store's file is the only one in its folder (written atomically).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs the player (after the command words in ARGN, if any) and sets `report` to the probe's lines.
function(run_report bundle)
  execute_process(COMMAND ${ARGN} ${CMAKE_COMMAND} -E env LANG=pt_BR.UTF-8 VEXRA_SANDBOX_PATH=${WORK}/sandbox
                          ${PLAYER} -bundle ${bundle} -frames 30 -display-mode fast -nographics
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the player ended with ${code}\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "PlatformReport on 'Probe': [^\n]*" found "${out}")
  string(REPLACE "PlatformReport on 'Probe': " "" found "${found}")
  set(report "${found}" PARENT_SCOPE)
  set(log "${out}${err}" PARENT_SCOPE)
endfunction()

# Fails unless the report holds each expected line.
function(expect_lines what)
  foreach(expected IN LISTS ARGN)
    list(FIND report "${expected}" at)
    if(at EQUAL -1)
      string(REPLACE ";" "\n  " shown "${report}")
      message(FATAL_ERROR "${what}: the probe did not print '${expected}'; it printed\n  ${shown}\n${log}")
    endif()
  endforeach()
endfunction()

run_report(${BUNDLE})
list(LENGTH report count)
if(NOT count EQUAL 16)
  message(FATAL_ERROR "the probe printed ${count} lines, not 16:\n${log}")
endif()
expect_lines("the bundle" "identifier 'com.example.services'" "version '2.7'" "installerName 'Apple Store'"
             "installMode 1" "systemLanguage 28" "platform 8" "dataPath '${BUNDLE}/Data'"
             "streamingAssetsPath '${BUNDLE}/Data/Raw'" "persistentDataPath '${WORK}/sandbox/Documents'"
             "operatingSystemFamily 0" "deviceType 1" "quit asked"
             "prefs runs 0 ratio 0.25 name 'none'")
if(NOT IS_DIRECTORY ${WORK}/sandbox/Documents)
  message(FATAL_ERROR "the persistent folder was not made:\n${log}")
endif()
# The quit of the first frame: its Update still runs, no frame after it.
set(lines "${report}")
list(FILTER lines INCLUDE REGEX "^(update at frame|screen )")
list(LENGTH lines updates)
if(NOT updates EQUAL 2)
  message(FATAL_ERROR "the probe's screen and update lines: ${lines}, not one of each:\n${log}")
endif()
list(FILTER report INCLUDE REGEX "^internetReachability [012]$")
if(NOT report)
  message(FATAL_ERROR "no internetReachability line of 0, 1 or 2:\n${log}")
endif()

# A development profile: a provisioned device and a debuggable build.
file(COPY ${BUNDLE}/ DESTINATION ${WORK}/profiled)
file(WRITE ${WORK}/profiled/embedded.mobileprovision
     "signature bytes <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
     "<key>ProvisionedDevices</key><array><string>0000-device</string></array>\n"
     "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>\n</dict></plist> more signature bytes")
run_report(${WORK}/profiled)
expect_lines("the bundle with a development profile" "installMode 2" "installerName ''" "identifier 'com.example.services'"
             "prefs runs 1 ratio 1.5 name 'run 0'" "prefs name deleted, HasKey False")
# After another restart: the deleted name reads its default, the others what the second run wrote.
run_report(${WORK}/profiled)
expect_lines("the third run" "prefs runs 2 ratio 2.5 name 'none'")
file(GLOB stored RELATIVE ${WORK}/sandbox/Library/Preferences ${WORK}/sandbox/Library/Preferences/*)
if(NOT stored STREQUAL "com.example.services.plist")
  message(FATAL_ERROR "the preferences folder holds '${stored}', not the store's file alone")
endif()

find_program(UNSHARE unshare)
find_program(IP ip PATHS /usr/sbin /sbin)
if(UNSHARE)
  execute_process(COMMAND ${UNSHARE} -n true RESULT_VARIABLE namespaceCode OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT UNSHARE OR NOT namespaceCode EQUAL 0)
  message(STATUS "no network namespace here: the reachability value is not pinned")
  return()
endif()
run_report(${BUNDLE} ${UNSHARE} -n)
expect_lines("only the loopback" "internetReachability 0")
if(IP)
  execute_process(COMMAND ${UNSHARE} -n ${IP} link add eth7 type veth peer name eth8 RESULT_VARIABLE pairCode
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT IP OR NOT pairCode EQUAL 0)
  message(STATUS "no ip tool or no virtual interface pairs here: the reachable cases are not run")
  return()
endif()
foreach(pair "eth7 eth8 2" "wwan7 wwan8 1")
  string(REPLACE " " ";" pair "${pair}")
  list(GET pair 0 first)
  list(GET pair 1 second)
  list(GET pair 2 expected)
  set(setup "${IP} link add ${first} type veth peer name ${second} && ${IP} addr add 10.7.0.1/24 dev ${first}"
            " && ${IP} link set ${first} up && ${IP} link set ${second} up && exec \"$0\" \"$@\"")
  string(REPLACE ";" "" setup "${setup}")
  run_report(${BUNDLE} ${UNSHARE} -n sh -c "${setup}")
  expect_lines("${first} and ${second} up" "internetReachability ${expected}")
endforeach()
