#!/usr/bin/env bash
# A private Xvfb and Wine prefix for the tests that run under Wine:
#   wine-session.sh start DIR [WxH]   starts Xvfb (1280x1024 unless told),
#                                     makes DIR/prefix (wineboot -i)
#   wine-session.sh stop DIR    waits for Wine to end, stops Xvfb
#   wine-session.sh run DIR PROGRAM ARGS...   runs a Windows program in it
set -euo pipefail
action=$1 dir=$(realpath -m "$2")  # Wine wants an absolute prefix
shift 2
screen=1280x1024
[ "$action" != start ] || screen=${1:-$screen}
export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

case $action in
start)
    mkdir -p "$dir"
    if [ -s "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then exit 0; fi
    rm -f "$dir/display"
    # -noreset: the server stays as it is between one test's clients and the next's.
    setsid Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$dir/display.tmp" \
        >"$dir/xvfb.log" 2>&1 </dev/null &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 100); do [ -s "$dir/display.tmp" ] && break; sleep 0.1; done
    [ -s "$dir/display.tmp" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
    echo ":$(head -1 "$dir/display.tmp")" >"$dir/display"
    DISPLAY=$(cat "$dir/display")
    export DISPLAY
    wineboot -i >"$dir/wineboot.log" 2>&1
    wineserver -w
    # This Wine does not see its own faces (Tahoma, Marlett, ...) where it
    # installed them; a Windows system has them in its Fonts folder.
    fonts=$WINEPREFIX/drive_c/windows/Fonts
    for f in /usr/share/wine/fonts/*.ttf; do [ -e "$fonts/${f##*/}" ] || cp "$f" "$fonts/"; done
    ;;
stop)
    wineserver -w 2>/dev/null || true
    if [ -s "$dir/xvfb.pid" ]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; rm -f "$dir/xvfb.pid"; fi
    ;;
run)
    [ -s "$dir/display" ] || { echo "wine-session: no session in $dir" >&2; exit 1; }
    DISPLAY=$(cat "$dir/display")
    export DISPLAY
    exec wine "$@"
    ;;
*) echo "usage: $0 start|stop|run DIR ..." >&2; exit 2 ;;
esac
