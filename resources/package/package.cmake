# The Debian package, made by CPack from the install rules: `make deb`, or
# `cpack -G DEB` in a configured build tree, writes
# titlora_<version>_<arch>.deb there.

# The package's documents: its copyright note and a changelog in Debian's
# form, compressed without name or time, so that every build packs the same
# bytes.
execute_process(COMMAND date -u -R -d "${TITLORA_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE TITLORA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(package_dir ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${package_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${package_dir}/changelog.gz
  COMMAND gzip -9nkf ${package_dir}/changelog
  DEPENDS ${package_dir}/changelog
  VERBATIM)
add_custom_target(titlora_changelog ALL DEPENDS ${package_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/titlora)

execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE titlora_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT titlora_deb_arch)
  set(titlora_deb_arch amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME titlora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Titlora developers")
set(CPACK_PACKAGE_CONTACT "${TITLORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decorated title images from a line of text")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Titlora draws a line of text in a font of your choice and paints every pixel
of the letters by its distance from the nearest edge: an outside rim of a
chosen width, a transition in which the colour ramps from the rim to the
inside, and the inside fill. Each fill is a plain colour or a tiled bitmap,
on a background colour, with an optional soft drop shadow.

The package holds the window, titlora, and titlora-render, which makes the
same pictures without a display, for scripts and batch jobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME "titlora_${PROJECT_VERSION}_${titlora_deb_arch}.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${titlora_deb_arch})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TITLORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TITLORA_HOMEPAGE}")
# The libraries the programs link, worked out from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default font, Arial, is served by Liberation Sans, whose metrics match.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
