# The Debian package: `cpack -G DEB` in the build folder. Its files come from
# the component "package" (and "python" when the Python module is built and
# MENSOR_PYTHON_INSTALL_DIR is set), none of which a plain `cmake --install` lays out: the programs and
# data files in /usr/lib/mensor, launchers in /usr/bin, manual pages, the
# desktop entry, icon and AppStream metainfo.

set(MENSOR_PACKAGE_SOURCE ${CMAKE_SOURCE_DIR}/packaging)
set(MENSOR_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package)

# Short descriptions of the manual pages, one per program.
set(MENSOR_MAN_NAME_mensor2005 "child growth monitoring and anthropometric surveys")
set(MENSOR_MAN_NAME_mensor-zscores "anthropometric indicators of a TAB-separated table")
set(MENSOR_MAN_NAME_mensor-childdb "read MENSOR-2005's child database")
set(MENSOR_MAN_NAME_mensor-survey "reports, statistics and charts of a MENSOR-2005 survey")

function(mensor_package)
  mensor_program_folder_targets(${CMAKE_SOURCE_DIR} programs)
  find_program(MENSOR_HELP2MAN help2man)
  find_program(MENSOR_GZIP gzip REQUIRED)
  set(man_pages)
  foreach(program ${programs})
    # A launcher for each program: the program finds its folder through
    # /proc/self/exe, past the link.
    file(MAKE_DIRECTORY ${MENSOR_PACKAGE_STAGE}/bin)
    file(CREATE_LINK ../${MENSOR_PACKAGE_PROGRAM_DIR}/${program}
         ${MENSOR_PACKAGE_STAGE}/bin/${program} SYMBOLIC)
    install(FILES ${MENSOR_PACKAGE_STAGE}/bin/${program} DESTINATION bin
            COMPONENT package EXCLUDE_FROM_ALL)
    if(MENSOR_HELP2MAN)
      set(name "${MENSOR_MAN_NAME_${program}}")
      if(NOT name)
        set(name "a tool of MENSOR-2005")
      endif()
      set(page ${MENSOR_PACKAGE_STAGE}/man/${program}.1)
      add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${MENSOR_PACKAGE_STAGE}/man
        COMMAND ${MENSOR_HELP2MAN} --no-info --section=1 --name=${name} --output=${page}
                $<TARGET_FILE:${program}>
        COMMAND ${MENSOR_GZIP} -9nf ${page}
        DEPENDS ${program}
        COMMENT "Writing the manual page of ${program}"
        VERBATIM)
      list(APPEND man_pages ${page}.gz)
    endif()
  endforeach()

  configure_file(${MENSOR_PACKAGE_SOURCE}/changelog ${MENSOR_PACKAGE_STAGE}/changelog @ONLY)
  configure_file(${MENSOR_PACKAGE_SOURCE}/org.mensor.mensor.metainfo.xml
                 ${MENSOR_PACKAGE_STAGE}/org.mensor.mensor.metainfo.xml @ONLY)
  add_custom_command(
    OUTPUT ${MENSOR_PACKAGE_STAGE}/changelog.gz
    COMMAND ${MENSOR_GZIP} -9nkf ${MENSOR_PACKAGE_STAGE}/changelog
    DEPENDS ${MENSOR_PACKAGE_STAGE}/changelog
    VERBATIM)
  add_custom_target(package_files ALL DEPENDS ${man_pages} ${MENSOR_PACKAGE_STAGE}/changelog.gz)

  if(man_pages)
    install(FILES ${man_pages} DESTINATION share/man/man1 COMPONENT package EXCLUDE_FROM_ALL)
  endif()
  install(FILES ${MENSOR_PACKAGE_SOURCE}/mensor.desktop DESTINATION share/applications
          COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES ${MENSOR_PACKAGE_SOURCE}/mensor.svg DESTINATION share/icons/hicolor/scalable/apps
          COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES ${MENSOR_PACKAGE_STAGE}/org.mensor.mensor.metainfo.xml DESTINATION share/metainfo
          COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES ${MENSOR_PACKAGE_SOURCE}/copyright ${MENSOR_PACKAGE_STAGE}/changelog.gz
          DESTINATION share/doc/mensor COMPONENT package EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME mensor)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "MENSOR-2005 developers <maintainers@users.noreply.example.org>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "child growth monitoring and anthropometric surveys")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "MENSOR-2005 follows the growth of children visit by visit and computes their\n"
      "anthropometric indicators as z-scores and percentiles of the growth standard\n"
      "or of the NCHS reference. Its survey window holds the measurements of a\n"
      "nutrition survey and gives its reports and charts. The batch tools\n"
      "mensor-zscores, mensor-childdb and mensor-survey do the same for whole tables.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # One package of the components the plain installation leaves out.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL package)
  if(MENSOR_PYTHON_INSTALL_DIR AND TARGET _mensor)
    list(APPEND CPACK_COMPONENTS_ALL python)
    # Added to what dpkg-shlibdeps finds: the module imports these.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-numpy")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
  endif()
  set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
  include(CPack)
endfunction()
