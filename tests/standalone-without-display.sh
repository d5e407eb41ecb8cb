#!/bin/sh
# The Standalone app started where no display can be opened: one line that
# says so, exit status 1, no crash.
# usage: standalone-without-display.sh <path to the Standalone app>
output="$(DISPLAY=:987 "$1" 2>&1)"
status=$?
printf '%s\n' "$output"

[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || { echo "expected one line"; exit 1; }
printf '%s' "$output" | grep -q "no graphical display" || { echo "the line does not name the display"; exit 1; }
