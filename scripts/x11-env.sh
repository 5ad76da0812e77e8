# Sourced by the scripts that show the sandbox on an X display (scripts/pictures, scripts/try):
# Wine's X11 driver in a Wine prefix of its own, BUILD_DIR/x11-prefix (the test prefix has the null
# driver, whose windows have no title bar), every program inside Wine's virtual desktop, IPA Gothic
# for the Japanese text; on a virtual X server (Xvfb) when there is no display to use.
# Usage: source scripts/x11-env.sh BUILD_DIR
x11_here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="$(cd "$1" && pwd)/x11-prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Japanese as the system locale (ANSI code page 932), for Wine only: the shell may lack the locale.
wine_ja() { env LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 wine "$@"; }

x11_scratch="$(mktemp -d)"
xvfb_pid=""
vnc_pid=""
x11_cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [ -n "$vnc_pid" ]; then kill "$vnc_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$x11_scratch"
}
trap x11_cleanup EXIT

# fonts-wine: Wine's own fonts, Marlett among them (the caption buttons' glyphs), which Debian's
# wine only recommends. fonts-ipafont-gothic: Japanese glyphs for menus, message boxes and the list.
x11_packages=(fonts-wine fonts-ipafont-gothic)

# Installs those of the named Debian packages that are missing.
install_packages() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing ${missing[*]}..."
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Starts an X server without a screen, WIDTHxHEIGHT; it picks a free display itself and tells us
# its number. Exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$x11_scratch/display" 2>"$x11_scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$x11_scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$x11_scratch/xvfb.log" >&2; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$x11_scratch/display")"
}

# A VNC server for DISPLAY on 127.0.0.1 only, no password; sets vnc_port.
start_vnc() {
  x11vnc -display "$DISPLAY" -localhost -nopw -forever -shared -autoport 5900 >"$x11_scratch/vnc.log" 2>&1 &
  vnc_pid=$!
  vnc_port=""
  for _ in $(seq 100); do
    vnc_port="$(sed -n 's/^PORT=//p' "$x11_scratch/vnc.log" | head -n1)"
    [ -n "$vnc_port" ] && break
    sleep 0.1
  done
}

# Makes the prefix once, then sets on every run (so that a changed size or font takes effect):
# - one virtual desktop, WIDTHxHEIGHT, for every program: it draws title bars, and the sandbox's
#   exit status reaches us (started through "explorer /desktop=..." it would be explorer's);
# - Japanese menus and dialogs ask for MS UI Gothic ("MS Shell Dlg" stands for it); IPA's Gothic
#   fonts take its place and that of the other Japanese system fonts.
# Leaves one wineserver running for the rest of the script.
prepare_x11_prefix() {
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    echo "Creating the Wine prefix with the X11 driver in $WINEPREFIX (once)..."
    wine_ja wineboot -i >/dev/null 2>&1
    # Debian's Wine looks for its own fonts in "/usr/share/wine/../fonts" taken as one folder name,
    # so it never finds fonts-wine's files; without Marlett the caption buttons show as the
    # letters "0 1 r". The Windows font folder is always searched.
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver -w
    touch "$WINEPREFIX/.ready"
  fi
  iconv -f UTF-8 -t UTF-16 >"$x11_scratch/x11.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="$1"

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"MS UI Gothic"="IPAPGothic"
"MS PGothic"="IPAPGothic"
"MS Gothic"="IPAGothic"
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
REG
  wine_ja regedit /S "$x11_scratch/x11.reg" >/dev/null 2>&1
  # The desktop that regedit started was made before the settings: start afresh.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p 2>/dev/null || true
}

# sandbox/run in WORKDIR (where captures land), on a fresh copy of the sample store in SESSION_DIR.
# Usage: run_sandbox_x11 BUILD_DIR WORKDIR SESSION_DIR [sandbox.exe options...]
run_sandbox_x11() {
  local build="$1" workdir="$2" session="$3"
  shift 3
  (cd "$workdir" &&
   SANDBOX_WINE="env LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 wine" \
     "$x11_here/sandbox/run" "$build" "$session" "$@" </dev/null >/dev/null 2>&1)
}
