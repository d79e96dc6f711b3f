# The Windows packages: a zip and an NSIS installer holding the programs, SDL's DLLs, the licence, the player's
# notes of docs/windows.md, the sample data set and the launcher that starts the engine on it. Everything lies in one
# folder, as Windows programs find their DLLs beside them.

install(TARGETS tarnwick RUNTIME DESTINATION .)
foreach(library SDL2::SDL2 SDL2_mixer::SDL2_mixer)
    install(FILES $<TARGET_FILE:${library}> DESTINATION .)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# README.txt: the player's part of docs/windows.md (the text between its title and its first "## " heading), with
# Windows line ends. A page without such a heading gives the whole page.
file(READ ${CMAKE_SOURCE_DIR}/docs/windows.md windows_page)
string(REGEX REPLACE "\n+## .*" "" windows_notes "${windows_page}")
string(REGEX REPLACE "^# [^\n]*\n\n?" "" windows_notes "${windows_notes}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/windows.md)
set(readme_txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
set(windows_readme "tarnwick ${PROJECT_VERSION} on Windows\n\n${windows_notes}")
# file(CONFIGURE)'s NEWLINE_STYLE ends only the last line (which it adds) with CRLF, so the others are turned here.
string(REPLACE "\n" "\r\n" windows_readme "${windows_readme}")
file(CONFIGURE OUTPUT ${readme_txt} CONTENT "@windows_readme@" @ONLY NEWLINE_STYLE CRLF)
install(FILES ${readme_txt} DESTINATION .)

if(TARGET q7r-kit)
    install(TARGETS q7r-kit RUNTIME DESTINATION .)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/sample/data DESTINATION sample)
    install(FILES tarnwick-sample.cmd DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The tarnwick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "free engine that plays a game from its own data archives")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tarnwick.org/)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarnwick)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

# The installer: per machine, in Program Files, with Start-menu entries for the game and the sample and an
# uninstaller (also listed among the installed programs). Its pages say where the game's archives go and, at the
# end, offer to start the engine on the sample data set (installer-pages.nsh).
set(CPACK_NSIS_DISPLAY_NAME "tarnwick")
# One key for every version, so that a newer installer finds and replaces the older one and the list of installed
# programs keeps a single entry.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tarnwick)
# (CPack writes the value into its configuration as it is: NSIS's single quotes need no escaping there.)
set(CPACK_NSIS_DEFINES "!include '${CMAKE_CURRENT_SOURCE_DIR}/installer-pages.nsh'")
# The names that carry the version are set when cpack runs, so that `cpack -R VERSION` makes a whole package of
# another version (the upgrade test installs one over the other).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/windows-package-names.cmake)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MENU_LINKS "tarnwick.exe" "tarnwick")
if(TARGET q7r-kit)
    list(APPEND CPACK_NSIS_MENU_LINKS "tarnwick-sample.cmd" "tarnwick on the sample data")
endif()
set(CPACK_NSIS_INSTALLED_ICON_NAME tarnwick.exe)
# makensis as the installer needs it (makensis-stamped.sh): for a 64-bit installer, as the programs it installs are
# (NSIS's amd64-unicode stubs and plugins, which Wine's 64-bit loader runs where the kernel runs no 32-bit x86
# programs), and with the time of each file it packs, the pages' options file included.
set(CPACK_NSIS_EXECUTABLE ${CMAKE_CURRENT_SOURCE_DIR}/makensis-stamped.sh)
include(CPack)
