# Data files are placed into the program folder only when they are not
# there yet: a user's database, settings or edited texts are never replaced
# by a rebuild or a new installation.
set(MENSOR_COPY_IF_MISSING ${CMAKE_CURRENT_LIST_DIR}/copy_if_missing.cmake)

# The Debian package lays the same program folder out under the prefix
# (/usr) in lib/mensor, through the component "package", which a plain
# `cmake --install` leaves out (cmake/Package.cmake).
set(MENSOR_PACKAGE_PROGRAM_DIR lib/mensor)

# `name` in the build's program folder after `target` is built, and in the
# installed program folder (the install prefix) on install.
function(mensor_program_file target source name)
  set_property(GLOBAL APPEND PROPERTY MENSOR_PROGRAM_FOLDER_FILES ${name})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSRC=${source} -DDST=${MENSOR_BIN_DIR}/${name}
            -P ${MENSOR_COPY_IF_MISSING}
    VERBATIM)
  install(CODE "
    set(SRC \"${source}\")
    set(DST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\")
    if(EXISTS \"\${DST}\")
      message(STATUS \"Keeping: \${DST}\")
    else()
      message(STATUS \"Installing: \${DST}\")
      include(\"${MENSOR_COPY_IF_MISSING}\")
    endif()")
  install(FILES ${source} DESTINATION ${MENSOR_PACKAGE_PROGRAM_DIR} RENAME ${name}
          COMPONENT package EXCLUDE_FROM_ALL)
endfunction()

# The programs go into the program folder itself, beside their data files.
function(mensor_install_programs)
  install(TARGETS ${ARGN} RUNTIME DESTINATION .)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${MENSOR_PACKAGE_PROGRAM_DIR}
          COMPONENT package EXCLUDE_FROM_ALL)
endfunction()

# The executables of `dir` and the folders below it that land in the build's
# program folder (no output folder of their own).
function(mensor_program_folder_targets dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(type STREQUAL "EXECUTABLE" AND (NOT output OR output STREQUAL MENSOR_BIN_DIR))
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    mensor_program_folder_targets(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# After every program and data file is declared: the install holds exactly
# what the build's program folder holds, so a new tool cannot be left out.
# The list of names goes to MENSOR_PROGRAM_FOLDER_MANIFEST for the install
# test.
function(mensor_install_program_folder)
  mensor_program_folder_targets(${CMAKE_SOURCE_DIR} programs)
  mensor_install_programs(${programs})
  get_property(files GLOBAL PROPERTY MENSOR_PROGRAM_FOLDER_FILES)
  set(names ${files})
  foreach(program ${programs})
    list(APPEND names $<TARGET_FILE_NAME:${program}>)
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(MENSOR_PROGRAM_FOLDER_MANIFEST ${CMAKE_BINARY_DIR}/program_folder_manifest.txt PARENT_SCOPE)
  list(JOIN names "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/program_folder_manifest.txt CONTENT "${text}\n")
endfunction()
