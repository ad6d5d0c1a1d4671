# Files the install set needs in a form the sources do not hold them in: manual pages from
# their scdoc source (compressed, as Debian installs them) and the icon's PNG sizes from its
# SVG. Both tools are Debian packages of the build group.
find_program(SCDOC scdoc REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Generates the page from NAME.SECTION.scd beside the calling CMakeLists.txt and installs it.
function(hapchigi_man_page name section)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.${section}.scd)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.${section}.gz)
    add_custom_command(OUTPUT ${page}
        COMMAND sh -c "${SCDOC} < \"$1\" | gzip -9n > \"$2\"" sh ${source} ${page}
        DEPENDS ${source}
        COMMENT "Generating manual page ${name}(${section})"
        VERBATIM)
    add_custom_target(${name}_man_page ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# Renders SVG at every size a desktop looks up in the hicolor theme and installs those with
# the SVG itself as the scalable one, all under the SVG's base name.
function(hapchigi_icon svg)
    get_filename_component(name ${svg} NAME_WE)
    set(icons)
    foreach(size 16 24 32 48 64 128 256)
        set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${name}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
            DEPENDS ${svg}
            VERBATIM)
        list(APPEND icons ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(${name}_icons ALL DEPENDS ${icons})
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endfunction()
