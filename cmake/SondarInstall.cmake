# Install rules: the programs in bin/, the libraries the desktop program loads
# in a private folder found from the program's own location (never through
# LD_LIBRARY_PATH), and the desktop entry, icon, AppStream metainfo and man
# pages in the usual shared folders.

set(SONDAR_APP_ID "example.norvane.Sondar")
set(sondar_packaging ${PROJECT_SOURCE_DIR}/packaging)

foreach(program sondar-cli jde-sim)
    if(TARGET ${program})
        target_link_libraries(${program} PRIVATE sondar_version)
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

if(TARGET sondar)
    target_link_libraries(sondar PRIVATE sondar_version)
    # The loader looks beside the program first (the build tree), then here.
    # A relative path, so the tree can be moved or installed under another prefix.
    set(sondar_private_full ${SONDAR_INSTALL_PRIVATE_LIBDIR})
    if(NOT IS_ABSOLUTE ${sondar_private_full})
        set(sondar_private_full ${CMAKE_INSTALL_PREFIX}/${sondar_private_full})
    endif()
    file(RELATIVE_PATH sondar_private_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${sondar_private_full})
    target_compile_definitions(sondar_gui PRIVATE
        SONDAR_PRIVATE_LIBDIR="${sondar_private_from_bin}")
    install(TARGETS sondar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    foreach(library E1Agent jdekrnl)
        if(TARGET ${library})
            install(TARGETS ${library} LIBRARY DESTINATION ${SONDAR_INSTALL_PRIVATE_LIBDIR}
                    NAMELINK_SKIP)
        endif()
    endforeach()

    install(FILES ${sondar_packaging}/${SONDAR_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${sondar_packaging}/sondar.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${sondar_packaging}/${SONDAR_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Man pages, with the project's version, compressed as Debian keeps them; only
# those of the programs built.
find_program(SONDAR_GZIP gzip)
set(sondar_man_pages)
foreach(program sondar sondar-cli jde-sim)
    if(TARGET ${program})
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
        configure_file(${sondar_packaging}/man/${program}.1.in ${page} @ONLY)
        if(SONDAR_GZIP)
            add_custom_command(OUTPUT ${page}.gz
                COMMAND ${SONDAR_GZIP} -9 -n -k -f ${page}
                DEPENDS ${page} VERBATIM)
            list(APPEND sondar_man_pages ${page}.gz)
        else()
            list(APPEND sondar_man_pages ${page})
        endif()
    endif()
endforeach()
if(sondar_man_pages)
    add_custom_target(sondar_man ALL DEPENDS ${sondar_man_pages})
    install(FILES ${sondar_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The copyright and the changelog in the package's documentation folder, the
# changelog compressed as Debian keeps it.
set(sondar_docdir ${CMAKE_INSTALL_DATADIR}/doc/sondar)
install(FILES ${sondar_packaging}/copyright DESTINATION ${sondar_docdir})
set(sondar_changelog ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(${sondar_packaging}/changelog.in ${sondar_changelog} @ONLY)
if(SONDAR_GZIP)
    add_custom_command(OUTPUT ${sondar_changelog}.gz
        COMMAND ${SONDAR_GZIP} -9 -n -k -f ${sondar_changelog}
        DEPENDS ${sondar_changelog} VERBATIM)
    add_custom_target(sondar_changelog ALL DEPENDS ${sondar_changelog}.gz)
    install(FILES ${sondar_changelog}.gz DESTINATION ${sondar_docdir})
else()
    install(FILES ${sondar_changelog} DESTINATION ${sondar_docdir})
endif()
