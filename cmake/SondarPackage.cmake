# The Debian package, made with `cpack -G DEB` in a tree configured with the
# prefix /usr (scripts/package.sh does all of it): sondar_<version>_<arch>.deb,
# its dependencies computed from the binaries by dpkg-shlibdeps.

set(CPACK_PACKAGE_NAME "sondar")
set(CPACK_PACKAGE_VENDOR "Norvane Group Inc")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JD Edwards kernel debug and JAS log analyser")
set(CPACK_PACKAGE_CONTACT "Norvane Group Inc <sondar@norvane.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.norvane.example/sondar")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "sondar")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_PACKAGE_NAME "sondar")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Named too, beside what dpkg-shlibdeps finds: compressed logs and archives
# are read through libarchive.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13")
# The summary above becomes its first line; paragraphs are split by an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sondar opens JD Edwards kernel debug logs and JAS logs of several gigabytes,
cuts them into timed entries grouped by process and thread (or JAS user)
and shows nested business-function calls, event rules, SQL, table access,
jdeCache activity, long tasks, errors and timing gaps. It also watches the
JDE programs running on the machine and edits the JDE debug settings.

The package holds the desktop program sondar, the command-line program
sondar-cli and the JDE program simulator jde-sim.")

include(CPack)
