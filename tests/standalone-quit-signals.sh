#!/bin/sh
# The Standalone app ended by a signal (SIGTERM from a logout, kill or a service
# manager, SIGHUP when its terminal goes, SIGINT from Ctrl-C) ends as its close
# button ends it: exit status 0, and its settings file holds the document, with
# one value typed and committed and one still being typed, the window position
# and the audio setup. One case a signal, each with a home folder of its own.
# usage: standalone-quit-signals.sh <path to the Standalone app>
set -u

app="$1"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""

stop_app()
{
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
    app_pid=""
}

cleanup()
{
    stop_app
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# wait_until <seconds> <command...>: runs the command until it succeeds.
wait_until()
{
    deadline=$(( $(date +%s) + $1 ))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

has_a_line() { [ "$(wc -l < "$1")" -ge 1 ]; }

# An ended child is gone, once the shell has collected its status, or else a
# zombie ("Z") until it is waited for.
has_exited() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z ' "/proc/$1/stat" 2> /dev/null; }

# The search fails, and is tried again, while the app makes and drops windows.
find_window() { window="$(xdotool search --onlyvisible --name '^Talvenor-P$' 2> /dev/null | head -n 1)"; [ -n "$window" ]; }

# The app answers for the clipboard only once it has handled every key before.
clipboard_is() { [ "$(timeout 5 xclip -o -selection clipboard 2> /dev/null)" = "$1" ]; }

# The app keeps its state as JUCE's MemoryBlock::toBase64Encoding writes it:
# "<byte count>.<digits>", six bits a digit from this alphabet, lowest bits first.
decode_state()
{
    awk -v alphabet='.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+' '{
        digits = substr ($0, index ($0, ".") + 1); value = 0; bits = 0
        for (i = 1; i <= length (digits); ++i) {
            value += (index (alphabet, substr (digits, i, 1)) - 1) * 2 ^ bits; bits += 6
            while (bits >= 8) { printf "%c", value % 256; value = int (value / 256); bits -= 8 }
        }
    }' | tr -d '\000'
}

# An X server of its own, numbered by Xvfb: keys and clicks must reach this app
# and no window of the tests running beside it. It must not reset between the
# cases, when its last client has gone.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!

if ! wait_until 60 has_a_line "$work/display"; then
    cat "$work/xvfb.log"
    echo "Xvfb did not start"
    exit 1
fi

DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The editor's fixed layout: 850 x 670, at the bottom of the window.
editor_width=850
editor_height=670
artist_field="80 24"
title_field="300 24"
moved_to="40 30"

# type_into <field> <text>: clicks the field and types the text, until the field
# shows it. Input sent faster than a person's can be lost: JUCE reads the
# pointer's state when it handles an event, not as it was, and a field just
# opened clears itself once more a message later. So the first text typed
# into the open field is a throwaway, read back through the clipboard; the
# text goes over it once the app has caught up, and is read back in turn.
type_into()
{
    set -- $1 "$2"

    for attempt in 1 2 3 4 5; do
        xdotool mousemove --sync $(( left + $1 )) $(( top + $2 )) click 1
        xdotool key ctrl+a
        xdotool type "throwaway $attempt"
        xdotool key ctrl+a ctrl+c
        wait_until 10 clipboard_is "throwaway $attempt" || continue

        xdotool type --delay 5 "$3"
        xdotool key ctrl+a ctrl+c
        wait_until 10 clipboard_is "$3" && return 0
    done

    return 1
}

# run_case <signal>: prints one row of the table, and fails when the row does.
run_case()
{
    signal="$1"
    home="$work/home-$signal"
    log="$work/app-$signal.log"
    artist="Artist committed before SIG$signal"
    title="Title typed at SIG$signal"
    mkdir "$home"

    HOME="$home" "$app" > "$log" 2>&1 &
    app_pid=$!

    if ! wait_until 60 find_window; then
        echo "SIG$signal: the app showed no window"
        stop_app
        return 1
    fi

    # With no window manager, the window has the keyboard only when given it.
    set -- $moved_to
    xdotool windowmove --sync "$window" "$1" "$2"
    xdotool windowfocus --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    border=$(( (WIDTH - editor_width) / 2 ))
    left=$(( X + border ))
    top=$(( Y + HEIGHT - border - editor_height ))

    if ! { type_into "$artist_field" "$artist" && xdotool key Return && type_into "$title_field" "$title"; }; then
        echo "SIG$signal: the form never showed the typed text"
        stop_app
        return 1
    fi

    kill -"$signal" "$app_pid"
    wait_until 60 has_exited "$app_pid" || kill -KILL "$app_pid"
    wait "$app_pid"
    status=$?
    app_pid=""

    settings="$home/.config/Talvenor-P.settings"
    missing=""
    document=""

    if [ -f "$settings" ]; then
        document="$(sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings" | decode_state)"
        set -- $moved_to

        case "$document" in *"<ProjectArtist>$artist</ProjectArtist>"*) ;; *) missing="$missing, the committed artist" ;; esac
        case "$document" in *"<Title>$title</Title>"*) ;; *) missing="$missing, the title being typed" ;; esac
        grep -q "name=\"windowX\" val=\"$1\"" "$settings" && grep -q "name=\"windowY\" val=\"$2\"" "$settings" \
            || missing="$missing, the window position"
        grep -q 'name="audioSetup"' "$settings" || missing="$missing, the audio setup"
    else
        missing=", everything (no settings file)"
    fi

    if [ "$status" -eq 0 ] && [ -z "$missing" ]; then
        echo "SIG$signal: exit status 0; saved the document, the window position and the audio setup"
        return 0
    fi

    echo "SIG$signal: exit status $status (expected 0); missing from the settings: ${missing#, }"
    printf '%s\n' "$document" | grep -o '<ProjectArtist>[^<]*</ProjectArtist>\|<Title>[^<]*</Title>' | sed 's/^/    saved: /'
    grep -v 'BadAtom' "$log" | tail -n 20 | sed 's/^/    app: /'
    return 1
}

failed=0

for signal in TERM HUP INT; do
    run_case "$signal" || failed=1
done

exit "$failed"
