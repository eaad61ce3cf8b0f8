# Manual pages, install rules and the Debian package. Included last, so that every program's
# target exists when the install rules ask for it.
include(GNUInstallDirs)

# Every man/NAME.SECTION.scd becomes man/NAME.SECTION (for man -l) and its gzipped form (for
# installing) in the build folder.
find_program(SCDOC_PROGRAM scdoc REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(tidy_script ${PROJECT_SOURCE_DIR}/cmake/TidyManualPage.awk)
file(GLOB manual_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.scd)
set(manual_pages)
foreach(source IN LISTS manual_sources)
  get_filename_component(page ${source} NAME_WLE)
  string(REGEX MATCH "[0-9]$" section ${page})
  if(NOT section)
    message(FATAL_ERROR "${source}: a manual page's source is named NAME.SECTION.scd")
  endif()
  set(output ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${output} ${output}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "'${SCDOC_PROGRAM}' < '${source}' | awk -f '${tidy_script}' > '${output}'"
    COMMAND sh -c "'${GZIP_PROGRAM}' -9 -n -c '${output}' > '${output}.gz'"
    DEPENDS ${source} ${tidy_script}
    COMMENT "Making the manual page ${page}"
    VERBATIM)
  list(APPEND manual_pages ${output})
  install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manual-pages ALL DEPENDS ${manual_pages})

set(installed_programs duplora duplora-export)
if(TARGET duplora-build)
  list(APPEND installed_programs duplora-build)
endif()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The figure library, where the tools look for it from the binaries' folder (src/render).
install(TARGETS duplora-figures LIBRARY DESTINATION ${DUPLORA_FIGURE_LIBRARY_DIR})

# cpack -G DEB in the build folder makes duplora_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duplora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "DUPLORA maintainers <maintainers@users.noreply.c-seed-2c0a3365.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw a stretch of DNA as a double helix with modification marks")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "DUPLORA draws an 80-base window of double-stranded DNA as a stylised double helix\nin the terminal and marks strand-specific modifications on it from the keyboard.\nIt plots the view as HP-GL to a pen plotter or a file, keeps it in a view file,\nduplora-export turns a view file into an SVG, PDF or PNG figure, and\nduplora-build makes view files and books of figures from marks files and\naligned reads, all three installed in /usr/bin.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; the export's labels need a
# monospace font, which no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)

if(DUPLORA_TESTS)
  find_program(MAN_PROGRAM man REQUIRED)
  find_program(MANDOC_PROGRAM mandoc REQUIRED)
  add_test(NAME ManualPages.RenderAndLintClean
    COMMAND ${PROJECT_SOURCE_DIR}/tests/man/check-manual-pages.sh
            ${PROJECT_SOURCE_DIR}/man ${PROJECT_BINARY_DIR}/man)
  add_test(NAME DebianPackage.HoldsProgramsAndPagesAndRuns
    COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package.sh
            ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${installed_programs})
  set_tests_properties(DebianPackage.HoldsProgramsAndPagesAndRuns PROPERTIES RUN_SERIAL ON)
endif()
