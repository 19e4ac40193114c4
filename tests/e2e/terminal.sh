#!/bin/sh
# veskadv started from a terminal: without any display, or with one that no X server answers, it
# says so in one line and ends with status 1; on a display, Ctrl+C (SIGINT) closes the window and
# the settings are written.
# Usage: terminal.sh nodisplay|deaddisplay|sigint <veskadv>
set -u
what=$1
engine=$2

case $what in
nodisplay)
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$engine" 2>&1 >/dev/null)
    rc=$?
    printf 'status %s, standard error: %s\n' "$rc" "$err"
    lines=$(printf '%s\n' "$err" | wc -l)
    [ "$rc" -eq 1 ] && [ -n "$err" ] && [ "$lines" -eq 1 ] || exit 1
    ;;
deaddisplay)
    # A DISPLAY that no X server answers.
    n=950
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$n" "$engine" 2>&1 >/dev/null)
    rc=$?
    printf 'status %s, standard error: %s\n' "$rc" "$err"
    lines=$(printf '%s\n' "$err" | wc -l)
    [ "$rc" -eq 1 ] && [ -n "$err" ] && [ "$lines" -eq 1 ] || exit 1
    ;;
sigint)
    game=$(mktemp -d)
    trap 'rm -rf "$game"' EXIT
    ln -s "$engine" "$game/veskadv"
    printf '#START\n[wait]600000\n' >"$game/story.zns"
    printf '[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=7\r\n[GAME]\r\nOWN=kept\r\n' >"$game/razezivi.ini"
    (cd / && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy exec "$game/veskadv") &
    pid=$!
    # Ctrl+C in a running game: the signal is sent once the engine has its handler (SigCgt holds
    # SIGINT, bit 2) and waits in its message loop for events (the script's wait).
    tries=0
    until caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null) &&
        [ -n "$caught" ] && [ $((0x$caught & 2)) -ne 0 ] && grep -q poll "/proc/$pid/wchan" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "the engine did not come up"
            kill "$pid" 2>/dev/null
            exit 1
        fi
        sleep 0.1
    done
    sleep 0.5
    kill -INT "$pid"
    wait "$pid"
    rc=$?
    echo "status $rc after SIGINT"
    cat "$game/razezivi.ini"
    [ "$rc" -eq 0 ] || exit 1
    grep -q '^TELOWAIT=7' "$game/razezivi.ini" && grep -qF 'INTERVAL=500' "$game/razezivi.ini" &&
        grep -q '^OWN=kept' "$game/razezivi.ini" || exit 1
    ;;
*)
    exit 2
    ;;
esac
