#!/usr/bin/env bash
# The keys as the design's system gives them, on the game's own X connection
# ("own") or from SDL's events ("sdl"): AltGr is Ctrl+Alt there, so
# AltGr+Enter on a German layout does not press START, while Enter does;
# Ctrl+[ gives Esc's code and closes the game.
# Usage: design_keys.sh path/to/brimvale own|sdl path/to/refuse_display.so
source "$(dirname "$0")/lib.sh"
PATH_CASE=${2:?own or sdl}
REFUSE=${3:?path to the refusing preload}
[ "$PATH_CASE" == sdl ] && read_keys_from_sdl "$REFUSE"
start_x 1280 1024

setxkbmap -display "$DISPLAY" de
start_game
[ "$PATH_CASE" == own ] || keys_read_from_sdl
focus_game
press ISO_Level3_Shift+Return
sleep 0.5
check "sounds after AltGr+Enter" "$(sounds | wc -l)" 0
press Return
wait_onset 5000 || fail "no sound within 5 s of Enter"

setxkbmap -display "$DISPLAY" us
press ctrl+bracketleft
wait_exit 3000 # once the coins have dropped
check "status after Ctrl+[" "$EXIT_STATUS" 0
finish
