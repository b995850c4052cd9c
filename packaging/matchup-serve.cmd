@echo off
rem Starts the app in the default browser, with the score.txt of this folder; close this
rem window (or press Ctrl+C in it) to stop.
cd /d "%~dp0"
matchup.exe serve --open
rem The window closes when this ends: a stop on an error waits for a key, so that the
rem message can be read.
if errorlevel 1 pause
