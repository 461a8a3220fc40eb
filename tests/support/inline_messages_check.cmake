# The windows, and the survey library's reports and summaries, show no
# English sentence of their own: every message and caption comes from the
# language table (common/language_entries.h), whose
# built-in text stands in while language.dat has none.
# cmake -DSOURCE_DIR=... -P inline_messages_check.cmake
cmake_policy(SET CMP0007 NEW)
file(GLOB sources ${SOURCE_DIR}/app/main_menu.cpp ${SOURCE_DIR}/app/startup.cpp
     ${SOURCE_DIR}/calculator/*.cpp
     ${SOURCE_DIR}/charts/*_window.cpp ${SOURCE_DIR}/common/ui/*.cpp
     ${SOURCE_DIR}/individual/ui/*.cpp ${SOURCE_DIR}/milestones/ui/*.cpp
     ${SOURCE_DIR}/survey/ui/*.cpp ${SOURCE_DIR}/survey/companions/*.cpp
     ${SOURCE_DIR}/survey/import_ui/*.cpp
     ${SOURCE_DIR}/survey/plausibility.cpp ${SOURCE_DIR}/survey/survey_report.cpp
     ${SOURCE_DIR}/survey/survey_import.cpp ${SOURCE_DIR}/survey/design_estimates.cpp
     ${SOURCE_DIR}/survey/milestone_report.cpp)
# A capital word and two more words up to a full stop, question or colon
# that ends a sentence, in a string literal.
set(sentence "\"[A-Z][a-z]+ [^\" ]+ [^\"]*[.?!:]([\" ]|\\\\n)")
set(faults)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "${sentence}")
  foreach(line ${lines})
    # Comments may say what they like.
    if(NOT line MATCHES "^[ \t]*//")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      list(APPEND faults "${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Texts written into window code instead of the language table:\n${text}")
endif()
