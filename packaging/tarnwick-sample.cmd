@echo off
rem Starts tarnwick on the sample data set beside it, so the engine can be seen without the game's files.
if not exist "%~dp0sample\data\" (
    echo tarnwick-sample: the sample data set is missing: %~dp0sample\data 1>&2
    exit /b 1
)
set "TARNWICK_DATA=%~dp0sample"
start "" "%~dp0tarnwick.exe" %*
