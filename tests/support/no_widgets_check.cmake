# The batch tools load no Qt Widgets: they run where no desktop is.
# cmake -DPROGRAMS="a;b" -P no_widgets_check.cmake
foreach(program ${PROGRAMS})
  execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed: ${rc}")
  endif()
  if(NOT libraries MATCHES "libQt6Core")
    message(FATAL_ERROR "ldd ${program} does not list Qt at all:\n${libraries}")
  endif()
  if(libraries MATCHES "libQt6Widgets")
    message(FATAL_ERROR "${program} loads Qt Widgets:\n${libraries}")
  endif()
endforeach()
