# Every program answers --help and --version on standard output with exit
# status 0, and an unknown option with exit status 2 and the usage on
# standard error; with help2man, each has its manual page.
# cmake -DPROGRAMS=a;b -DVERSION=1.0.0 [-DMAN_DIR=...] -P tool_options_check.cmake
cmake_policy(VERSION 3.22)
set(ENV{QT_QPA_PLATFORM} offscreen)
foreach(program ${PROGRAMS})
  get_filename_component(name "${program}" NAME)
  # option; exit status; what standard output must match; what standard error must match
  set(cases
    "--help|0|^Usage: ${name} |^$"
    "--version|0|^${name} ${VERSION}\n$|^$"
    "--no-such-option|2|^$|usage: ${name}")
  foreach(case ${cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 option)
    list(GET fields 1 want_rc)
    list(GET fields 2 want_out)
    list(GET fields 3 want_err)
    execute_process(COMMAND "${program}" ${option} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err TIMEOUT 30)
    # Qt may note a missing runtime folder; that is not the program's output.
    string(REGEX REPLACE "QStandardPaths: [^\n]*\n" "" err "${err}")
    if(NOT rc STREQUAL want_rc OR NOT out MATCHES "${want_out}" OR NOT err MATCHES "${want_err}")
      message(SEND_ERROR "${name} ${option}: exit ${rc} (want ${want_rc})\n"
                         "stdout: ${out}\nstderr: ${err}")
    endif()
  endforeach()
  if(MAN_DIR AND NOT EXISTS "${MAN_DIR}/${name}.1.gz")
    message(SEND_ERROR "no manual page ${MAN_DIR}/${name}.1.gz")
  endif()
endforeach()
