# The desktop install (`cmake --install`, `make install PREFIX=...`) and the
# Debian package built from it (`make package`, CPack).
#
# Layout under the prefix: bin/tare; share/tare/ the content the game plays
# (the binary finds it from its own place, so an unpacked or moved prefix
# works); the desktop entry, metainfo and hicolor icons named by the app id;
# the licence, changelog and manual page under share/doc and share/man.
include(GNUInstallDirs)

set(TARE_APP_ID "io.github.tare_game.Tare" CACHE STRING "The desktop's id of the game (desktop entry, icons, metainfo, window class)")
set(TARE_PACKAGE_CONTACT "The Tare developers <tare@example.org>" CACHE STRING "The Debian package's maintainer")
# The date of this version's release (metainfo, Debian changelog): fixed, so
# the same source builds the same package.
set(TARE_RELEASE_DATE "2027-01-03")
set(TARE_DATA_SUBDIR "${CMAKE_INSTALL_DATADIR}/tare")
set(TARE_DOC_SUBDIR "${CMAKE_INSTALL_DATADIR}/doc/tare")

# Where the content lies seen from the binary's folder ("../share/tare").
file(RELATIVE_PATH TARE_DATA_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${TARE_DATA_SUBDIR}")

function(tare_install_rules)
  set(gen "${PROJECT_BINARY_DIR}/packaging")
  set(src "${PROJECT_SOURCE_DIR}/packaging")
  install(TARGETS tare RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/content/" DESTINATION ${TARE_DATA_SUBDIR})

  # The menu entry starts the binary by its full path, known only once the
  # prefix is (`--prefix` may change it at install time).
  set(TARE_BINARY_PATH "@TARE_EXEC@")
  # The languages the game speaks: one string table each.
  file(GLOB tables CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/strings/*.json")
  set(TARE_LANGUAGES_XML "")
  foreach(table ${tables})
    get_filename_component(code "${table}" NAME_WE)
    string(REPLACE "-" "_" code "${code}")
    string(APPEND TARE_LANGUAGES_XML "\n    <lang>${code}</lang>")
  endforeach()
  configure_file("${src}/tare.desktop.in" "${gen}/${TARE_APP_ID}.desktop" @ONLY)
  configure_file("${src}/tare.metainfo.xml.in" "${gen}/${TARE_APP_ID}.metainfo.xml" @ONLY)
  set(entry "${CMAKE_INSTALL_DATADIR}/applications/${TARE_APP_ID}.desktop")
  install(CODE "
    file(READ \"${gen}/${TARE_APP_ID}.desktop\" text)
    string(REPLACE \"@TARE_EXEC@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tare\" text \"\${text}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${entry}\" \"\${text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${entry}\")")
  install(FILES "${gen}/${TARE_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icons are drawn by our own script in every hicolor size.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT "${gen}/icons/scalable/apps/${TARE_APP_ID}.svg"
    COMMAND ${Python3_EXECUTABLE} "${src}/make_icons.py" hicolor "${gen}/icons" ${TARE_APP_ID}
    DEPENDS "${src}/make_icons.py" COMMENT "Drawing the icons")

  # The Debian changelog entry of this version and the manual page, gzipped
  # without a time stamp.
  execute_process(COMMAND date -u -R -d "${TARE_RELEASE_DATE} 12:00" OUTPUT_VARIABLE changelogDate
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  configure_file("${src}/changelog.in" "${gen}/changelog" @ONLY)
  add_custom_command(OUTPUT "${gen}/changelog.gz" "${gen}/tare.6.gz"
    COMMAND gzip -9n -c "${gen}/changelog" > "${gen}/changelog.gz"
    COMMAND gzip -9n -c "${src}/tare.6" > "${gen}/tare.6.gz"
    DEPENDS "${gen}/changelog" "${src}/tare.6" COMMENT "Compressing the changelog and the manual page")
  add_custom_target(tare_install_files ALL DEPENDS
    "${gen}/icons/scalable/apps/${TARE_APP_ID}.svg" "${gen}/changelog.gz" "${gen}/tare.6.gz")

  install(DIRECTORY "${gen}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES "${gen}/tare.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES "${gen}/changelog.gz" DESTINATION ${TARE_DOC_SUBDIR})
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION ${TARE_DOC_SUBDIR} RENAME copyright)
endfunction()

function(tare_package_rules)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tare)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_CONTACT "${TARE_PACKAGE_CONTACT}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger 3D weight puzzle")
  set(CPACK_PACKAGE_DESCRIPTION
    "Each level shows a table, an electronic scale and everyday things with\nwhole-number weights. Drag them onto the scale, or onto each other to\npour, boil, burn, cut, grind or melt them, until the scale shows exactly\nthe target weight.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # The libraries the binary links come from dpkg-shlibdeps; the UI font is
  # read from the system at run time.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
  set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/DebianLayout.cmake")
  include(CPack)
endfunction()
