# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr/local
#   scripts/package.sh        (Release build in build-package/, cpack -G DEB)
#
# Included last from the top-level CMakeLists.txt, when every target exists.

include(GNUInstallDirs)

# The programs an operator runs, each with its manual page doc/man/<name>.1.
# A program this build does not make (the Windows build makes the installer
# alone) is left out, page and all.
set(SLIDEPUB_PROGRAMS SlidePub_ODBC slidepub-settings slidepub-check slidepub-export
    slidepub-publish)

# Plain 755 folders whatever the umask of the machine that installs or packs.
set(slidepub_directory_permissions
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${slidepub_directory_permissions})

set(slidepub_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/slidepub)
set(slidepub_debian_dir ${CMAKE_CURRENT_LIST_DIR}/debian)

# Manual pages and the changelog go out compressed as Debian wants them:
# gzip -9 without name and time stamp, so that two builds give the same bytes.
function(slidepub_gzip source target)
    add_custom_command(
        OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTARGET=${target}
                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GzipFile.cmake
        DEPENDS ${source} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GzipFile.cmake
        COMMENT "Compressing ${source}"
        VERBATIM)
endfunction()

set(slidepub_compressed)
foreach(program IN LISTS SLIDEPUB_PROGRAMS)
    if(NOT TARGET ${program})
        continue()
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(NOT WIN32)
        set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
        slidepub_gzip(${CMAKE_CURRENT_SOURCE_DIR}/doc/man/${program}.1 ${page})
        list(APPEND slidepub_compressed ${page})
        install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()

if(WIN32)
    # The Windows build is shipped as a zip by scripts/package-windows.sh.
    return()
endif()

# A package whose changelog does not name its version confuses every tool that
# reads it; a new version needs its entry first.
file(STRINGS ${slidepub_debian_dir}/changelog slidepub_changelog_head LIMIT_COUNT 1)
if(NOT slidepub_changelog_head MATCHES "^slidepub \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog begins with '${slidepub_changelog_head}', "
                        "but the project's version is ${PROJECT_VERSION}: add an entry for it")
endif()
# A package without a Debian revision is native: its changelog is changelog.gz.
set(slidepub_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
slidepub_gzip(${slidepub_debian_dir}/changelog ${slidepub_changelog})
list(APPEND slidepub_compressed ${slidepub_changelog})

add_custom_target(slidepub_compressed_docs ALL DEPENDS ${slidepub_compressed})

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/doc/deploying.md
              ${CMAKE_CURRENT_SOURCE_DIR}/doc/troubleshooting.md ${slidepub_debian_dir}/copyright
              ${slidepub_changelog}
        DESTINATION ${slidepub_doc_dir})

# What a terminal needs to show the shows in a kiosk: the X session script,
# its systemd unit and settings, and the browsers' policies, to be copied
# into place as the deployment guide says.
set(slidepub_kiosk_dir ${CMAKE_CURRENT_SOURCE_DIR}/doc/kiosk)
install(PROGRAMS ${slidepub_kiosk_dir}/slidepub-kiosk-session
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/slidepub/kiosk)
install(FILES ${slidepub_kiosk_dir}/slidepub-kiosk.service ${slidepub_kiosk_dir}/slidepub-kiosk.default
              ${slidepub_kiosk_dir}/chromium-policy.json ${slidepub_kiosk_dir}/firefox-policies.json
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/slidepub/kiosk)

# The terminals' web server: nginx's server block for the folder that
# slidepub-publish fills, to be copied into /etc/nginx as the deployment
# guide says.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/nginx/slidepub-shows.conf
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/slidepub/nginx)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slidepub)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "SlidePub")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installs slide-show web exports as presentations of a product")
# Lines stay short: the control file keeps them as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "SlidePub_ODBC takes a PowerPoint 2000/2003 web export from the product's"
    "transfer folder, patches its player script to run by itself in a browser,"
    "packs it with Info-ZIP zip into an archive in the presentations folder,"
    "fingerprints the archive (MD5) and registers it in the product's catalogue"
    "table over ODBC. slidepub-settings writes and reads the encrypted database"
    "login in the product's settings file. slidepub-check checks a product tree"
    "before a run: folders, archiver, settings, data source, catalogue table"
    "and the login's rights, and changes nothing that stays. slidepub-export"
    "turns a presentation (.pptx, .odp, PDF, ...) into an export the installer"
    "takes: its show read from the file itself, its slides drawn by"
    "LibreOffice and rendered with poppler. slidepub-publish unpacks installed"
    "shows for the terminals' web server (nginx), each version whole and"
    "switched to atomically.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${slidepub_directory_permissions})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "SlidePub maintainers <slidepub@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries found by dpkg-shlibdeps, plus the archiver the installer starts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS zip)
# The driver of the usual catalogue database (any other ODBC driver serves
# too), and unixODBC's isql, with which the troubleshooting tries the
# connection by hand. slidepub-export starts LibreOffice for every
# presentation that is not a PDF, and a deck made with Microsoft Office's
# fonts needs their metric-compatible stand-ins to keep its line breaks; it
# probes a deck's videos with ffprobe and converts those no browser plays
# with ffmpeg.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "odbc-postgresql, unixodbc, libreoffice-impress-nogui, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-liberation2, ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
