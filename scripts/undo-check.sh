#!/usr/bin/env bash
# Undo in the real program, on a real X server:
#   undo-check.sh QUORVANE_BINARY DOCUMENT.pdf
# A patient folder already holds a letter and an index (Windows-1252, CR LF).
# The program is handed the PDF, the identity is typed, Ctrl+Enter, Enter,
# Enter file it into that folder; then Ctrl+Z in the drop window takes the
# filing back. The data folder (names, bytes, the folder's time) must be as
# before byte for byte, and the document back in the inbox unchanged.
# Needs $DISPLAY and xdotool; starts openbox when it is installed.
set -u
. "$(dirname "$0")/lib/x-session.sh"
bin=$1
pdf=$2
say() { echo "undo-check: $*"; }
fail() {
  say "FAILED: $*"
  say "windows:"; x_list_windows
  [ -n "${root:-}" ] && { say "root:"; find "$root" | sed 's/^/  /'; }
  [ -f "${folder:-}/_INDEX.INI" ] && { say "index:"; sed 's/^/  /' "$folder/_INDEX.INI"; }
  [ -f "${work:-}/before" ] && { say "before / after:"; diff "$work/before" <(snapshot) | sed 's/^/  /'; }
  for j in "${QUORVANE_CONFIG_DIR:-/nonexistent}"/journal/*/*.jsonl; do
    [ -f "$j" ] && { say "journal $j:"; sed 's/^/  /' "$j"; }
  done
  [ -f "${work:-}/quorvane.log" ] && { say "program output:"; sed 's/^/  /' "$work/quorvane.log"; }
  exit 1
}
missing=$(x_check_session) || { say "$missing"; exit 1; }

quorvane_check_dir quorvane-undo

quorvane_sealed_env "$work"
mkdir -p "$work/inbox"
export QT_QPA_PLATFORM=xcb
root=$HOME/ROOT
# The usual layout of a practice's root folder, in both spellings the
# settings and the options dialog derive; the data folder in force is data/.
mkdir -p "$root/CONF/QUORVANE" "$root/DATA" "$root/AIDE" "$root/conf" "$root/data" "$root/help"
folder="$root/data/DUPONT MARIE 01-02-1985"
mkdir -p "$folder"
printf 'an earlier letter' >"$folder/R\xe9SULTAT.PDF"
printf '[IDENTITE]\r\nNOM=DUPONT\r\nPRENOM=MARIE\r\nDATE_NAISS=01/02/1985\r\n[FICHIER]\r\nDATE_CREATION=03/11/2024 08:00:00\r\nDATE_MODIF=03/11/2024 08:00:00\r\nCHEMIN=%s\r\n[DOCUMENTS]\r\nTYPE_DERNIER=LABO\r\nLISTE_PREFIXES=\r\n03/11/2024=R\xe9SULTAT.PDF\r\n' \
  "$folder" >"$folder/_INDEX.INI"
touch -d '2023-01-02 03:04:05' "$folder"

# Every name under the data folder, the bytes of every file and the
# patient folder's modification time.
snapshot() {
  (cd "$root/data" && find . -printf '%y %p\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum &&
    stat -c 'folder time %Y' "$folder" 2>/dev/null)
}
snapshot >"$work/before"

quorvane_start_wm
wm_pid=$WM_PID

cp "$pdf" "$work/inbox/Scan_0001.pdf"
touch -d '2020-05-06 07:08:10' "$work/inbox/Scan_0001.pdf"
dropped_time=$(stat -c %Y "$work/inbox/Scan_0001.pdf")
"$bin" "$work/inbox/Scan_0001.pdf" >"$work/quorvane.log" 2>&1 &
app_pid=$!

wait_window() { x_wait_window "$1" "$app_pid"; }

viewer=$(wait_window '^PDF$') || fail "the viewer did not show the PDF"
x_focus "$viewer"
x_type_fields 'dupont' 'marie' '01021985'
xdotool keydown ctrl key Return keyup ctrl
dialog=$(wait_window 'Ajouter un Pr') || fail "the prefix dialog did not open"
x_focus "$dialog"
xdotool type --delay 40 'echo'
xdotool key Return
confirm=$(wait_window 'Ranger la Fiche dans son Dossier') || fail "the confirmation did not open"
x_focus "$confirm"
xdotool key Return

for _ in $(seq 1 100); do
  grep -q '=SCAN-0001_ECHO.PDF' "$folder/_INDEX.INI" 2>/dev/null && break
  sleep 0.1
done
[ -f "$folder/SCAN-0001_ECHO.PDF" ] || fail "the document was not filed into $folder"
[ ! -e "$work/inbox/Scan_0001.pdf" ] || fail "the dropped file is still in the inbox"
say "filed into $folder"

# Ctrl+Z in the drop window.
drop=$(wait_window '^Quorvane$') || fail "no drop window"
x_focus "$drop"
xdotool key ctrl+z
for _ in $(seq 1 100); do
  [ -e "$work/inbox/Scan_0001.pdf" ] && [ ! -e "$folder/SCAN-0001_ECHO.PDF" ] &&
    cmp -s "$work/before" <(snapshot) && break
  sleep 0.1
done
[ -e "$work/inbox/Scan_0001.pdf" ] || fail "the document did not come back to the inbox"
cmp -s "$pdf" "$work/inbox/Scan_0001.pdf" || fail "the document came back changed"
[ "$(stat -c %Y "$work/inbox/Scan_0001.pdf")" = "$dropped_time" ] ||
  fail "the document did not get its own time back"
cmp -s "$work/before" <(snapshot) || fail "the data folder is not as before the filing"
grep -q '"event":"undone"' "$QUORVANE_CONFIG_DIR"/journal/*/*.jsonl ||
  fail "the journal does not record the undo"
say "undone: folder, index and document as before"
exit 0
