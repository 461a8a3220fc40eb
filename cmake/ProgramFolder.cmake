# Data files are placed into the program folder only when they are not
# there yet: a user's database, settings or edited texts are never replaced
# by a rebuild or a new installation.
set(MENSOR_COPY_IF_MISSING ${CMAKE_CURRENT_LIST_DIR}/copy_if_missing.cmake)

# `name` in the build's program folder after `target` is built, and in the
# installed program folder (the install prefix) on install.
function(mensor_program_file target source name)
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
endfunction()

# The programs go into the program folder itself, beside their data files.
function(mensor_install_programs)
  install(TARGETS ${ARGN} RUNTIME DESTINATION .)
endfunction()
