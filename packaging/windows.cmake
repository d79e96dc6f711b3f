# The Windows packages: a zip and an NSIS installer holding the programs, SDL's DLLs, the licence, the README's
# Windows section, the sample data set and the launcher that starts the engine on it. Everything lies in one
# folder, as Windows programs find their DLLs beside them.

install(TARGETS tarnwick RUNTIME DESTINATION .)
foreach(library SDL2::SDL2 SDL2_mixer::SDL2_mixer)
    install(FILES $<TARGET_FILE:${library}> DESTINATION .)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# README.txt: the README's Windows section, with Windows line ends.
file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
string(REGEX MATCH "\n## Windows\n.*" windows_section "${readme}")
string(REGEX REPLACE "^\n(.*)" "\\1" windows_section "${windows_section}")
string(REGEX REPLACE "\n## [^\n]*\n.*" "\n" windows_section "${windows_section}")
set(readme_txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
set(windows_readme "tarnwick ${PROJECT_VERSION}\n\n${windows_section}")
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
set(CPACK_PACKAGE_FILE_NAME tarnwick-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarnwick)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

# The installer: per machine, in Program Files, with Start-menu entries for the game and the sample and an
# uninstaller (also listed among the installed programs).
set(CPACK_NSIS_PACKAGE_NAME "tarnwick ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "tarnwick")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MENU_LINKS "tarnwick.exe" "tarnwick")
if(TARGET q7r-kit)
    list(APPEND CPACK_NSIS_MENU_LINKS "tarnwick-sample.cmd" "tarnwick on the sample data")
endif()
set(CPACK_NSIS_INSTALLED_ICON_NAME tarnwick.exe)
include(CPack)
