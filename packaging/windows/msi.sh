#!/usr/bin/env bash
# scripts/package --windows: cross-builds the three programs in build-win/ with the
# mingw Qt of ../shared/qt-mingw (CONTAMERCE_QT_MINGW names another copy), gathers
# them with the DLLs and Qt plugins they load, the Italian translation of Qt's own
# texts and the operator's guide into build-win/msi/Contamerce, and makes
# build-win/contamerce-<version>-x64.msi with wixl, then reads it back with msiinfo.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-win
qt_mingw=${CONTAMERCE_QT_MINGW:-$PWD/../shared/qt-mingw}/qt-mingw

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
scripts/setup
"${sudo[@]}" bash "$qt_mingw" packages          # mingw-w64, Wine, wixl and msitools
if ! dpkg-query -W -f='${Status}' cmark-gfm 2>/dev/null | grep -q 'install ok installed'; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends cmark-gfm >/dev/null
fi
toolchain=$(bash "$qt_mingw" toolchain)
prefisso=$(bash "$qt_mingw" prefix)

# configured as scripts/test --windows does, so that the two share build-win/
scripts/configura "$build" -DCONTAMERCE_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$toolchain"
cmake --build "$build" -j"${CONTAMERCE_JOBS:-$(nproc)}" --target contamerce contamerce-parametri contamerce-database
versione=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
versione=${CONTAMERCE_VERSIONE_MSI:-$versione}   # a later version for the upgrade test

cartella=$build/msi/Contamerce
rm -rf "$build/msi"
mkdir -p "$cartella"
for p in contamerce contamerce-parametri contamerce-database; do
  x86_64-w64-mingw32-strip -o "$cartella/$p.exe" "$build/bin/$p.exe"
done

# The plugins Qt loads at run time: the window, the two SQL drivers, the tones
# (the look is Fusion, built into Qt). Qt finds them and the translation through qt.conf.
for plugin in platforms/qwindows.dll sqldrivers/qsqlite.dll sqldrivers/qsqlodbc.dll multimedia/windowsmediaplugin.dll; do
  mkdir -p "$cartella/plugins/$(dirname "$plugin")"
  cp "$prefisso/plugins/$plugin" "$cartella/plugins/$plugin"
done
printf '[Paths]\r\nPlugins=plugins\r\nTranslations=translations\r\n' > "$cartella/qt.conf"
mkdir -p "$cartella/translations"
cp /usr/share/qt6/translations/qtbase_it.qm "$cartella/translations/"

# Every DLL of the prefix that an exe or a plugin imports, and theirs in turn;
# the system's own (KERNEL32, ODBC32, ...) are not in the prefix and stay out.
declare -A visti=()
da_vedere=("$cartella"/*.exe $(find "$cartella/plugins" -name '*.dll'))
while [ ${#da_vedere[@]} -gt 0 ]; do
  f=${da_vedere[0]}; da_vedere=("${da_vedere[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
    chiave=${dll,,}
    [ -n "${visti[$chiave]:-}" ] && continue
    visti[$chiave]=1
    origine=$(find "$prefisso/bin" -maxdepth 1 -iname "$dll" | head -n 1)
    [ -n "$origine" ] || continue
    cp "$origine" "$cartella/"
    da_vedere+=("$cartella/$(basename "$origine")")
  done
done

# The guide as it is, and as a page any browser opens from the Start menu; the
# headings get the ids its table of contents links to.
cp -r docs/guida "$cartella/guida"
{
  printf '<!DOCTYPE html>\n<html lang="it">\n<head>\n<meta charset="utf-8">\n'
  printf '<title>Contamerce - Controllo Magazzino: guida dell%soperatore</title>\n' "'"
  printf '<style>body{font-family:sans-serif;max-width:60em;margin:auto;padding:1em;line-height:1.4}'
  printf 'img{max-width:100%%;border:1px solid #ccc}table{border-collapse:collapse}'
  printf 'td,th{border:1px solid #ccc;padding:.3em;vertical-align:top}code{background:#eee}</style>\n'
  printf '</head>\n<body>\n'
  cmark-gfm --unsafe -e table -e autolink docs/guida/README.md | awk '
    /^<h[23]>/ {
      t = $0; sub(/^<h[23]>/, "", t); sub(/<\/h[23]>$/, "", t)
      id = tolower(t); gsub(/<[^>]*>/, "", id); gsub(/&[a-z]+;/, "", id)
      gsub(/[.,:;!?()"'"'"'`]/, "", id); gsub(/ /, "-", id)
      sub(/^<h[23]/, "& id=\"" id "\"")
    }
    { print }'
  printf '</body>\n</html>\n'
} > "$cartella/guida/guida.html"

# The file list: every file of the folder but contamerce.exe, which the template
# names itself for the Start menu entry.
(cd "$build/msi" && find Contamerce -type f ! -path Contamerce/contamerce.exe | LC_ALL=C sort |
  wixl-heat -p Contamerce/ --directory-ref INSTALLDIR --component-group File --var var.Cartella --win64) \
  > "$build/msi/file.wxs"
bash packaging/windows/icona.sh packaging/contamerce.svg "$build/msi/contamerce.ico"
msi=$build/contamerce-$versione-x64.msi
wixl -a x64 -D Versione="$versione" -D Cartella="$cartella" -D Win64=yes -D Icona="$build/msi/contamerce.ico" \
     -o "$msi" packaging/windows/contamerce.wxs "$build/msi/file.wxs"

# Read back: the tables open, the product is what was meant, every file is in it.
msiinfo tables "$msi" >/dev/null
proprieta=$(msiinfo export "$msi" Property)
for atteso in "ProductVersion	$versione" "UpgradeCode	{5EF24C76-179F-48A8-A772-E7D857277C5D}" \
              "ProductName	Contamerce - Controllo Magazzino" "ALLUSERS	1"; do
  grep -qF "$atteso" <<< "$proprieta" || { echo "package: $msi: manca la proprietà $atteso" >&2; exit 1; }
done
nel_msi=$(msiinfo export "$msi" File | tail -n +4 | wc -l)
nella_cartella=$(find "$cartella" -type f | wc -l)
if [ "$nel_msi" -ne "$nella_cartella" ]; then
  echo "package: $msi ha $nel_msi file, la cartella $nella_cartella" >&2; exit 1
fi
collegamenti=$(msiinfo export "$msi" Shortcut)   # read whole: grep -q would cut msiinfo's pipe short
grep -qF 'Contamerce - Controllo Magazzino' <<< "$collegamenti" \
  || { echo "package: $msi: manca il collegamento nel menu Start" >&2; exit 1; }
echo "package: $msi ($(du -h "$msi" | cut -f1), $nel_msi file)"
