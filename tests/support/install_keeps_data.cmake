# Installs the build into a fresh program folder twice, with the user's
# edits in between: the programs and data files arrive, and the second
# installation keeps every data file as the user left it.
# cmake -DBUILD_DIR=... -DPREFIX=... -P install_keeps_data.cmake
set(programs mensor2005 mensor-zscores mensor-childdb)
set(data language.dat mensor.html mensor_qor2005.dat data_form_anthropometric_survey_qor.rtf)

file(REMOVE_RECURSE "${PREFIX}")
function(install_once)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed: ${rc}")
  endif()
endfunction()

install_once()
foreach(name ${programs} ${data})
  if(NOT EXISTS "${PREFIX}/${name}")
    message(FATAL_ERROR "${name} was not installed")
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
