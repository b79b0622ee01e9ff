# Sourced by the scripts that try the Windows installer: a Wine prefix of their
# own under $tmp, on an X display of its own, ended and removed on exit.
#   nuovo_prefisso      Xvfb, then a new prefix with a persistent wineserver
#   msiexec /i|/x FILE  silent install or removal; it must succeed
#   odbc_sql_server     FreeTDS registered for Wine's odbc32 (the program then picks it)
#   finestra SECONDI    prints the id of the window "Controllo Magazzino" once it shows
#   chiusa SECONDI      returns once no such window is left
#   attiva FINESTRA     returns once the window manager has made it the active one
# The caller sets tmp (a new folder) and defines errore.

xvfb=
fine_prefisso() {
  if [ -d "$tmp/wine" ]; then
    WINEPREFIX=$tmp/wine wineserver -k 2>/dev/null || true
    WINEPREFIX=$tmp/wine wineserver -w 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}

nuovo_prefisso() {
  local mancanti=() p sudo=()
  for p in xvfb openbox xdotool imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mancanti+=("$p")
  done
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  [ ${#mancanti[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${mancanti[@]}" >/dev/null
  # The display comes first: Wine's desktop process, made with the prefix, must
  # have it for a program's window to show later.
  exec 3> "$tmp/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  [ -s "$tmp/display" ] || errore "Xvfb non è partito"
  export DISPLAY=:$(cat "$tmp/display")

  export TMPDIR=$tmp   # where the wineserver makes its folder, removed with the rest
  export WINEPREFIX=$tmp/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The installed program must carry every DLL and plugin itself: nothing from the Qt prefix.
  unset WINEPATH WINEQT_QPA_PLATFORM WINEQT_PLUGIN_PATH
  mkdir -p "$WINEPREFIX"
  wineserver -p   # one server for every wine call, started before the prefix is made
  wineboot -i >/dev/null 2>&1
}

msiexec() {
  local t0=$SECONDS
  wine msiexec "$1" "$(winepath -w "$2")" /qn >/dev/null 2>&1 || errore "msiexec $1 $(basename "$2") non riuscito"
  echo "$(basename "$0"): msiexec $1 $(basename "$2"): $((SECONDS - t0)) s"
}

# Wine's odbc32 hands the calls to the host's unixODBC: a configuration of our
# own registers FreeTDS under its own name alone. The program then picks it
# (no Microsoft driver, not even "SQL Server", is there) and writes FreeTDS's
# keywords: FreeTDS 1.3 cannot bring Microsoft's to the TDS server (see
# README, "Connecting a shop to SQL Server"); the test suite checks those.
odbc_sql_server() {
  local freetds
  freetds=$(odbcinst -q -d -n FreeTDS 2>/dev/null | sed -n 's/^Driver=//p' | head -n 1)
  case "$freetds" in
    /*) ;;
    *) freetds=$(dirname "$(find /usr/lib -name libtdsodbc.so -print -quit)")/${freetds:-libtdsodbc.so} ;;
  esac
  mkdir -p "$tmp/odbc"
  : > "$tmp/odbc/odbc.ini"
  printf '[FreeTDS]\nDriver=%s\nUsageCount=1\n\n' "$freetds" > "$tmp/odbc/odbcinst.ini"
  export ODBCSYSINI=$tmp/odbc ODBCINSTINI=odbcinst.ini
}

# xdotool's own --sync dies of an X error when a window goes while it looks
# (the previous program's, closing): both ask again instead.
finestra() {
  local w fino=$((SECONDS + $1))
  while [ $SECONDS -lt $fino ]; do
    w=$(xdotool search --onlyvisible --name '^Controllo Magazzino$' 2>/dev/null | head -n 1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
chiusa() {
  local r vuote=0 fino=$((SECONDS + $1))
  while [ $SECONDS -lt $fino ]; do
    r=$(xdotool search --onlyvisible --name '^Controllo Magazzino$' 2>&1) && vuote=0 ||
      { case "$r" in *Error*) vuote=0 ;; *) vuote=$((vuote + 1)) ;; esac; }
    [ $vuote -ge 3 ] && return 0
    sleep 0.1
  done
  return 1
}

# A new window may be shown before the window manager has taken it: keys typed
# then go nowhere. Asked until it says this window is the active one.
attiva() {
  local fino=$((SECONDS + 30))
  while [ $SECONDS -lt $fino ]; do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" >/dev/null 2>&1 || true
    sleep 0.2
  done
  return 1
}
