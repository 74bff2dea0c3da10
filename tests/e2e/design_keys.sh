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

# AltGr+Enter, then Esc: had START been pressed, its sound would hold the
# game, and be heard, before Esc closes it.
setxkbmap -display "$DISPLAY" de
start_game
[ "$PATH_CASE" == own ] || keys_read_from_sdl
focus_game
press ISO_Level3_Shift+Return Escape
wait_exit 3000
check "status after AltGr+Enter and Esc" "$EXIT_STATUS" 0
check "sounds after AltGr+Enter" "$(sounds | wc -l)" 0

setxkbmap -display "$DISPLAY" us
start_game
focus_game
press Return
wait_onset 5000 || fail "no sound within 5 s of Enter"
press ctrl+bracketleft
wait_exit 3000 # once the coins have dropped
check "status after Ctrl+[" "$EXIT_STATUS" 0
finish
