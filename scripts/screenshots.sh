#!/usr/bin/env bash
# The README's pictures, taken from the real program on a private X server:
#   screenshots.sh [QUORVANE_BINARY] [OUTPUT_FOLDER]
# (defaults: build/quorvane and docs/). A temporary home with a root folder
# holding a few patient folders; the drop window as it first appears, then a
# letter in PDF handed over the way a file manager's "Open with" does, an
# identity typed, and the viewer with its found folders.
# Needs Xvfb, xdotool, ImageMagick (import, convert) and LibreOffice (to
# print the letter to PDF).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/lib/x-session.sh"
bin=$(realpath "${1:-$here/build/quorvane}")
out=$(realpath -m "${2:-$here/docs}")
say() { echo "screenshots: $*"; }
for tool in Xvfb xdotool import convert soffice; do
  command -v "$tool" >/dev/null || { say "$tool is missing"; exit 1; }
done
[ -x "$bin" ] || { say "no program at $bin (run scripts/build.sh)"; exit 1; }

work=$(mktemp -d /tmp/quorvane.XXXXXX)
XVFB_PID= WM_PID= app_pid=
cleanup() {
  for pid in $app_pid $WM_PID $XVFB_PID; do
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

quorvane_sealed_env "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
quorvane_start_xvfb "$work" 1280x1024x24
quorvane_start_wm

# A practice's root folder as a first start leaves it, with a few patients.
root=$HOME/ROOT
mkdir -p "$root/data" "$root/conf" "$root/help"
for patient in "DUPONT MARIE 01-02-1985" "DUPONT CLAIRE 14-07-1979" "DUPONTEL ANNE 03-11-1990" \
  "DUPONT MARIE-LAURE 30-08-1975" "LEFEBVRE MARIE 12-12-1970" "ROUX ANNE-MARIE 25-06-1982" "MARTIN JULIE 09-09-1992"; do
  mkdir -p "$root/data/$patient"
done
# The settings a first start writes, so that no first-start message shows.
cat >"$QUORVANE_CONFIG_DIR/quorvane@$(id -un).INI" <<EOF
[DOSSIERS]
ROOT=$root
DATA=$root/data
CONF=$root/conf
HELP=$root/help
EOF
printf 'ANNE\r\nCLAIRE\r\nJULIE\r\nMARIE\r\nSOPHIE\r\n' >"$root/conf/PRENOMS.TXT"

# The letter, printed to PDF by LibreOffice.
mkdir -p "$work/inbox"
cat >"$work/inbox/Echo_pelvienne.html" <<'EOF'
<html><head><meta charset="utf-8"></head><body style="font-family: 'DejaVu Sans'; font-size: 11pt">
<p><b>Cabinet d'imagerie du Parc</b><br>Dr Hélène Marchal, radiologue<br>12 rue des Tilleuls, 69000 Lyon</p>
<p style="text-align:right">Lyon, le 3 mars 2025</p>
<p>Cher confrère,</p>
<p>J'ai vu ce jour <b>Madame DUPONT Marie</b>, née le 01/02/1985, pour une échographie pelvienne.</p>
<p><b>Compte rendu :</b> utérus antéversé de taille normale, endomètre de 7 mm régulier.
Ovaires d'aspect normal, sans image kystique. Pas d'épanchement dans le cul-de-sac de Douglas.</p>
<p><b>Conclusion :</b> échographie pelvienne normale.</p>
<p>Bien confraternellement,</p>
<p>Dr H. Marchal</p>
</body></html>
EOF
# Opened in Writer proper: Writer/Web would print a blank first page.
soffice -env:UserInstallation="file://$work/lo-profile" --headless --infilter="HTML (StarWriter)" \
  --convert-to pdf:writer_pdf_Export --outdir "$work/inbox" "$work/inbox/Echo_pelvienne.html" >"$work/soffice.log" 2>&1 ||
  { say "LibreOffice could not print the letter"; cat "$work/soffice.log"; exit 1; }
rm "$work/inbox/Echo_pelvienne.html"
letter=$work/inbox/Echo_pelvienne.pdf
[ -s "$letter" ] || { say "no PDF letter"; exit 1; }

mkdir -p "$out"
# A window with its frame, as on screen.
shoot() {
  local id=$1 file=$2 width=$3
  import -frame -window "$id" "$work/raw.png"
  convert "$work/raw.png" -resize "${width}x>" -strip "$file"
  say "$file ($(stat -c %s "$file") bytes)"
}

"$bin" >"$work/quorvane.log" 2>&1 &
app_pid=$!
drop=$(x_wait_window '^Quorvane$' "$app_pid") || { say "no drop window"; cat "$work/quorvane.log"; exit 1; }
sleep 1
shoot "$drop" "$out/drop-window.png" 400

# A second start hands the letter to the running program, as "Open with"
# from a file manager does.
"$bin" "$letter" >>"$work/quorvane.log" 2>&1
viewer=$(x_wait_window '^PDF$' "$app_pid") || { say "the viewer did not show the letter"; exit 1; }
x_focus "$viewer"
# Room for the letter beside the identity and the found folders.
xdotool windowsize --sync "$viewer" 1100 740 >/dev/null 2>&1 || true
xdotool windowmove --sync "$viewer" 20 20 >/dev/null 2>&1 || true
sleep 1.5
x_focus "$viewer"
xdotool type --delay 40 'dupont'
sleep 0.5
xdotool key Tab
xdotool type --delay 40 'marie'
xdotool key Tab
xdotool type --delay 40 '01021985'
# Wait out the balloon that announced the letter, then let the PDF settle.
sleep 7
shoot "$viewer" "$out/viewer.png" 1100
say "done"
