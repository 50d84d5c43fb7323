# The Debian package, made by CPack (`cmake --build build --target package`):
# the program in /usr/bin, its desktop entry and icons (installed by res/),
# the AppStream metadata, the manual page, and the copyright and changelog
# Debian asks for. Its dependencies come from dpkg-shlibdeps, plus what the
# program starts at run time.
set(TALVERN_HOMEPAGE "https://talvern.example" CACHE STRING "Home page named in the package and its metadata")
set(TALVERN_MAINTAINER "TALVERN <talvern@talvern.example>" CACHE STRING "Maintainer of the Debian package")

set(package_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/talvern.metainfo.xml.in ${package_dir}/talvern.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/talvern.1.in ${package_dir}/talvern.1 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${package_dir}/changelog @ONLY)

# Debian's documentation is compressed without a time stamp in it.
foreach(page talvern.1 changelog)
    add_custom_command(
        OUTPUT ${package_dir}/${page}.gz
        COMMAND sh -c "gzip -9n -c '${package_dir}/${page}' > '${package_dir}/${page}.gz'"
        DEPENDS ${package_dir}/${page}
        VERBATIM)
endforeach()
add_custom_target(talvern_package_files ALL DEPENDS ${package_dir}/talvern.1.gz ${package_dir}/changelog.gz)

install(FILES ${package_dir}/talvern.metainfo.xml DESTINATION share/metainfo)
install(FILES ${package_dir}/talvern.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${package_dir}/changelog.gz DESTINATION share/doc/talvern)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR TALVERN)
set(CPACK_PACKAGE_CONTACT ${TALVERN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korean and US English editions of one site side by side")
set(CPACK_PACKAGE_DESCRIPTION
    "TALVERN shows the Korean and the US English edition of the game's web\n"
    "site, each in its own tab of one window. Whenever a page of the site\n"
    "finishes loading in one tab, the other tab follows to the same page of\n"
    "its own edition. The interface is in Korean.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TALVERN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Started by the engine for its sandbox; a Hangul font for the pages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum | fonts-noto-cjk")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
