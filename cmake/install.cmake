# Where each file goes on install, and the Debian package CPack builds from
# the same install. The program finds its sounds in BRIMVALE_DATADIR, which
# app/ bakes in from CMAKE_INSTALL_FULL_DATADIR: a package must be built
# with the prefix it installs to (/usr).
# A game's program goes in games/, as Debian's policy has it (/usr/games).
set(BRIMVALE_GAMESDIR games CACHE STRING "Where the program is installed, under the prefix")
set(BRIMVALE_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}/brimvale")
set(BRIMVALE_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/brimvale")
set(BRIMVALE_APP_ID io.github.brimvale.Brimvale)

install(TARGETS brimvale RUNTIME DESTINATION "${BRIMVALE_GAMESDIR}")
install(FILES ${BRIMVALE_SOUNDS} DESTINATION "${CMAKE_INSTALL_DATADIR}/brimvale")

install(FILES "${PROJECT_SOURCE_DIR}/packaging/${BRIMVALE_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/${BRIMVALE_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

set(icons "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${PROJECT_SOURCE_DIR}/assets/icon-32.png" DESTINATION "${icons}/32x32/apps" RENAME brimvale.png)
foreach(size 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-${size}.png" DESTINATION "${icons}/${size}x${size}/apps" RENAME brimvale.png)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/assets/icon.svg" DESTINATION "${icons}/scalable/apps" RENAME brimvale.svg)

# brimvale_gzip(input output): OUTPUT made from INPUT as Debian compresses
# its pages and changelogs: gzip -9n, with no name or time in the header, so
# that the same file gives the same bytes.
find_program(BRIMVALE_GZIP gzip REQUIRED)
function(brimvale_gzip input output)
    add_custom_command(OUTPUT "${output}"
        COMMAND ${BRIMVALE_GZIP} -9n -c "${input}" > "${output}"
        DEPENDS "${input}")
    get_filename_component(name "${output}" NAME)
    add_custom_target("gzip_${name}" ALL DEPENDS "${output}")
endfunction()

# The licence and the changelog, where Debian keeps each package's.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${BRIMVALE_DOCDIR}")
brimvale_gzip("${PROJECT_SOURCE_DIR}/packaging/changelog" "${PROJECT_BINARY_DIR}/changelog.gz")
install(FILES "${PROJECT_BINARY_DIR}/changelog.gz" DESTINATION "${BRIMVALE_DOCDIR}")

# The page names the data folder this build looks in, and the licence.
set(BRIMVALE_COPYRIGHT "${CMAKE_INSTALL_PREFIX}/${BRIMVALE_DOCDIR}/copyright")
configure_file("${PROJECT_SOURCE_DIR}/packaging/brimvale.6" "${PROJECT_BINARY_DIR}/brimvale.6" @ONLY)
brimvale_gzip("${PROJECT_BINARY_DIR}/brimvale.6" "${PROJECT_BINARY_DIR}/brimvale.6.gz")
install(FILES "${PROJECT_BINARY_DIR}/brimvale.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimvale)
set(CPACK_PACKAGE_VENDOR "The Brimvale developers")
# There is no address to write to yet; dpkg takes a maintainer without one.
# lintian's two complaints of the package are this (malformed-contact) and
# the changelog's sign-off, which has none either.
set(CPACK_PACKAGE_CONTACT "The Brimvale developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gaming machine with three reels of digits")
set(CPACK_PACKAGE_DESCRIPTION "Press START and the three reels spin and stop one after another, and the\n\
result is paid by the table printed on the machine's glass. The credits are\n\
only a count on the screen: no real money is played.")
# Installed where the program was told its data would be.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found at run time, not linked: the fonts fontconfig is asked for, the
# desktop's alert sound, and libjpeg, opened for the face's decode.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dotgothic16, fonts-unifont, fonts-liberation2, fonts-dejavu-core, fonts-wine, sound-theme-freedesktop, libjpeg62-turbo")
include(CPack)
