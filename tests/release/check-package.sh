#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds and needs,
# then validates the desktop entry and the AppStream metainfo.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$source/data/fr.quorvane.Quorvane.desktop" || fail "desktop entry"
  echo "ok: desktop entry valid"
else
  echo "SKIP: desktop-file-validate is not installed (package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$source/data/fr.quorvane.Quorvane.metainfo.xml" || fail "metainfo"
  echo "ok: metainfo valid"
else
  echo "SKIP: appstreamcli is not installed (package appstream)"
fi

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/quorvane_*.deb)
echo "ok: built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/quorvane ./usr/libexec/quorvane/quorvane-pdf-reader \
            ./usr/share/applications/fr.quorvane.Quorvane.desktop \
            ./usr/share/metainfo/fr.quorvane.Quorvane.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/fr.quorvane.Quorvane.svg \
            ./usr/share/icons/hicolor/48x48/apps/fr.quorvane.Quorvane.png; do
  grep -q " $path\$" <<<"$contents" || fail "package lacks $path"
done
echo "ok: package holds the program, desktop entry, metainfo and icons"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6pdf6 libqt6pdfwidgets6 libqt6multimedia6 libgmime-3.0-0 \
              qt6-qpa-plugins gstreamer1.0-plugins-good libtesseract5 tesseract-ocr-fra; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
grep -q libreoffice-writer-nogui <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks LibreOffice"
echo "ok: dependencies name the runtime packages"

# The packaged program starts far enough to answer --version.
dpkg-deb -x "$deb" "$work/root"
version=$("$work/root/usr/bin/quorvane" --version 2>&1) || fail "--version: $version"
grep -q "Quorvane" <<<"$version" || fail "--version printed: $version"
echo "ok: quorvane --version: $version"

# Installed under usr/bin, the program keeps its settings with the user, not
# beside the executable, even when it could write there (as root can).
config=$work/xdg-config
mkdir -p "$config" "$work/ROOT/CONF" # a root whose folders can all be made: no error box
env -u QUORVANE_CONFIG_DIR XDG_CONFIG_HOME="$config" HOME="$work" QT_QPA_PLATFORM=offscreen \
  QUORVANE_EXIT_AFTER_FIRST_PAINT=1 timeout 60 "$work/root/usr/bin/quorvane" >"$work/run.log" 2>&1 ||
  { cat "$work/run.log"; fail "the packaged program did not start"; }
[ -d "$config/quorvane" ] || fail "no settings folder in \$XDG_CONFIG_HOME/quorvane"
if ls "$work/root/usr/bin" | grep -qi '\.INI$'; then fail "settings written beside the executable"; fi
echo "ok: settings live in \$XDG_CONFIG_HOME/quorvane"
