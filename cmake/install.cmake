# Where each file goes on install, and the Debian package CPack builds from
# the same install. The program finds its sounds in BRIMVALE_DATADIR, which
# app/ bakes in from CMAKE_INSTALL_FULL_DATADIR: a package must be built
# with the prefix it installs to (/usr).
set(BRIMVALE_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}/brimvale")
set(BRIMVALE_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/brimvale")
set(BRIMVALE_APP_ID io.github.brimvale.Brimvale)

install(TARGETS brimvale RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(sound coins.wav in.wav win.wav)
    install(FILES "${PROJECT_SOURCE_DIR}/assets/${sound}" DESTINATION "${CMAKE_INSTALL_DATADIR}/brimvale")
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/packaging/${BRIMVALE_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/${BRIMVALE_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

set(icons "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${PROJECT_SOURCE_DIR}/assets/icon-32.png" DESTINATION "${icons}/32x32/apps" RENAME brimvale.png)
foreach(size 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/brimvale-${size}.png" DESTINATION "${icons}/${size}x${size}/apps" RENAME brimvale.png)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/assets/icon.svg" DESTINATION "${icons}/scalable/apps" RENAME brimvale.svg)

# The licence, where Debian keeps each package's.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${BRIMVALE_DOCDIR}")

# The page names the data folder this build looks in, and the licence.
set(BRIMVALE_COPYRIGHT "${CMAKE_INSTALL_PREFIX}/${BRIMVALE_DOCDIR}/copyright")
configure_file("${PROJECT_SOURCE_DIR}/packaging/brimvale.6" "${PROJECT_BINARY_DIR}/brimvale.6" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/brimvale.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimvale)
set(CPACK_PACKAGE_VENDOR "The Brimvale developers")
# There is no address to write to yet; dpkg takes a maintainer without one.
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
# Found at run time, not linked: the fonts fontconfig is asked for and the
# desktop's alert sound.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dotgothic16, fonts-unifont, fonts-liberation2, fonts-dejavu-core, fonts-wine, sound-theme-freedesktop")
include(CPack)
