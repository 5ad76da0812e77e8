# Sourced by the scripts that run Windows programs: the Wine prefix lives in the build tree and is
# made once, headless, with Japanese as the system locale (ANSI code page 932).
# Usage: source scripts/wine-env.sh BUILD_DIR
export WINEPREFIX="$(cd "$1" && pwd)/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="

ensure_wine_prefix() {
  [ -f "$WINEPREFIX/.ready" ] && return 0
  # Programs started together (ctest -j) make it once: the others wait for the first.
  (
    flock 9
    [ -f "$WINEPREFIX/.ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    echo "Creating the Wine prefix in $WINEPREFIX (once)..."
    LC_ALL=C wineboot -i >/dev/null 2>&1
    # The null driver gives real windows, focus, menus and message boxes without a display.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ready"
  ) 9>"$WINEPREFIX.lock"
}

# One wineserver for the whole run makes each test process start fast; it is stopped on exit.
# Wine's own background processes start with the first program; starting them here, away from
# any pipe, keeps them from holding a test's output open after the test has ended.
start_wineserver() {
  wineserver -p 2>/dev/null || true  # one may be running already
  trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null' EXIT
  LC_ALL=C wine cmd /c exit </dev/null >/dev/null 2>&1
}
