; The installer's own words on its first and last pages: where the game's archives go, and, when it is done, an
; offer to start the engine on the sample data set; and the Start-menu folder. Included by CPack's NSIS script
; before its pages.

; Modern UI writes these two texts into the pages' INI files: a line break is written \r\n and a backslash \\.
!define MUI_WELCOMEPAGE_TEXT "This will install tarnwick ${VERSION}, a free engine that plays the game from its own \
data archives, on your computer.\r\n\r\n\
The game's two archives, valdmoor.q7r and music.q7r, are not part of this installer. Put them into a folder named \
data, either beside tarnwick.exe (in the folder you choose on a later page) or in %APPDATA%\\tarnwick.\r\n\r\n\
Until then, $\"tarnwick on the sample data$\" in the Start menu shows the engine on a sample data set.\r\n\r\n\
Click Next to continue."

!define MUI_FINISHPAGE_TEXT "tarnwick ${VERSION} has been installed on your computer.\r\n\r\n\
Put the game's archives, valdmoor.q7r and music.q7r, into a folder data beside tarnwick.exe or in \
%APPDATA%\\tarnwick, then start tarnwick from the Start menu."

; One Start-menu folder, named as the program, for every version.
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "tarnwick"

!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start tarnwick on the sample data now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartOnSampleData

; What "tarnwick on the sample data" does: the engine, with TARNWICK_DATA naming the installed sample set (the
; program inherits the installer's environment), without the console window of the Start-menu entry's script.
Function StartOnSampleData
    System::Call 'kernel32::SetEnvironmentVariable(t "TARNWICK_DATA", t "$INSTDIR\sample")'
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\tarnwick.exe"'
FunctionEnd
