# Installs the build into a fresh program folder twice, with the user's
# edits in between. The installed folder holds exactly what the build's
# program folder holds (every program, every data file with the build's
# bytes), and the second installation keeps every data file as the user
# left it.
# cmake -DBUILD_DIR=... -DPREFIX=... -DMANIFEST=... -P install_keeps_data.cmake
cmake_policy(VERSION 3.22)
set(bin "${BUILD_DIR}/bin")
file(STRINGS "${MANIFEST}" expected)
list(SORT expected)

# The executables of a folder (not what tests may leave beside them).
function(executables_in folder out)
  execute_process(COMMAND find "${folder}" -maxdepth 1 -type f -perm -u+x -printf "%f\n"
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list ${folder}: ${rc}")
  endif()
  string(REPLACE "\n" ";" names "${text}")
  list(REMOVE_ITEM names "")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The list is the build's program folder: each name is there, and every
# program there is on the list.
foreach(name ${expected})
  if(NOT EXISTS "${bin}/${name}")
    message(FATAL_ERROR "${name} is not in the build's program folder ${bin}")
  endif()
endforeach()
executables_in("${bin}" built_programs)
foreach(name ${built_programs})
  if(NOT name IN_LIST expected)
    message(FATAL_ERROR "the program ${name} in ${bin} is not installed")
  endif()
endforeach()
set(data ${expected})
list(REMOVE_ITEM data ${built_programs})

file(REMOVE_RECURSE "${PREFIX}")
function(install_once)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed: ${rc}")
  endif()
endfunction()

install_once()
file(GLOB installed RELATIVE "${PREFIX}" LIST_DIRECTORIES true "${PREFIX}/*")
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nbuild's program folder: ${expected}")
endif()
executables_in("${PREFIX}" installed_programs)
list(SORT installed_programs)
list(SORT built_programs)
if(NOT installed_programs STREQUAL built_programs)
  message(FATAL_ERROR "installed programs: ${installed_programs}\nbuilt: ${built_programs}")
endif()
foreach(name ${data})
  file(SHA256 "${PREFIX}/${name}" installed_digest)
  file(SHA256 "${bin}/${name}" built_digest)
  if(NOT installed_digest STREQUAL built_digest)
    message(FATAL_ERROR "the installed ${name} differs from the build's")
  endif()
endforeach()

foreach(name ${data})
  file(WRITE "${PREFIX}/${name}" "edited by the user")
endforeach()
install_once()
foreach(name ${data})
  file(READ "${PREFIX}/${name}" content)
  if(NOT content STREQUAL "edited by the user")
    message(FATAL_ERROR "installing again replaced ${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
