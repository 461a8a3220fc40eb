# Data files are placed into the program folder only when they are not
# there yet: a user's database, settings or edited texts are never replaced
# by a rebuild.
set(MENSOR_COPY_IF_MISSING ${CMAKE_CURRENT_LIST_DIR}/copy_if_missing.cmake)

function(mensor_program_file target source name)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSRC=${source} -DDST=${MENSOR_BIN_DIR}/${name}
            -P ${MENSOR_COPY_IF_MISSING}
    VERBATIM)
endfunction()
