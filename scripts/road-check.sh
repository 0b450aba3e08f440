#!/usr/bin/env bash
# The road a user walks, on a real X server:
#   road-check.sh QUORVANE_BINARY DOCUMENT.pdf [UNNAMED.pdf]
# Starts the program with a temporary home (so a temporary root folder),
# hands it the PDF as a file to file, types an identity into the viewer with
# xdotool, presses Ctrl+Enter (letting go of Ctrl first), accepts the prefix
# dialog and the confirmation with Enter, then checks the patient folder, the
# filed document and the index. Then three routes:
#   - a second document after the filing, and bare Enter three times: nothing
#     is filed into the first patient's folder;
#   - a third document handed over while an identity is typed for the second:
#     it comes with empty fields, Ctrl+Enter files nothing under the typed
#     patient, and the identity typed for it afterwards is where it goes.
#     UNNAMED.pdf (default: DOCUMENT.pdf) is that third document: one that
#     names no patient, so that the fields stay empty (a letter naming its
#     patient has the fields filled with that patient, proposed);
#   - the keyboard road into a found folder: a fourth document (UNNAMED.pdf
#     again), the identity typed, Tab on to the found folders, Enter on the
#     folder, a prefix, Enter, Enter.
# Needs $DISPLAY (a private Xvfb under the test runner) and xdotool; starts
# openbox for window focus when it is installed.
set -u
. "$(dirname "$0")/lib/x-session.sh"
bin=$1
pdf=$2
unnamed=${3:-$2}
say() { echo "road-check: $*"; }
fail() {
  say "FAILED: $*"
  # A picture of the screen for whoever looks into it.
  [ -n "${ROAD_SCREENSHOT:-}" ] && command -v import >/dev/null &&
    import -window root "$ROAD_SCREENSHOT" 2>/dev/null
  say "windows:"; x_list_windows
  [ -n "${root:-}" ] && { say "root:"; find "$root" -maxdepth 4 | sed 's/^/  /'; }
  [ -n "${folder:-}" ] && [ -f "$folder/_INDEX.INI" ] && { say "index:"; sed 's/^/  /' "$folder/_INDEX.INI"; }
  [ -f "${work:-}/quorvane.log" ] && { say "program output:"; sed 's/^/  /' "$work/quorvane.log"; }
  exit 1
}
missing=$(x_check_session) || { say "$missing"; exit 1; }

quorvane_check_dir quorvane-road

quorvane_sealed_env "$work"
mkdir -p "$work/inbox"
export QT_QPA_PLATFORM=xcb
# A first start: no settings and no root folder; the program makes them.
root=$HOME/ROOT

quorvane_start_wm
wm_pid=$WM_PID

cp "$pdf" "$work/inbox/Scan_0001.pdf"
"$bin" "$work/inbox/Scan_0001.pdf" >"$work/quorvane.log" 2>&1 &
app_pid=$!

wait_window() { x_wait_window "$1" "$app_pid"; }
focus() { x_focus "$1"; }

viewer=$(wait_window '^PDF$') || fail "the viewer did not show the PDF"
say "viewer $viewer"
[ -d "$root/data" ] && [ -d "$root/conf" ] && [ -d "$root/help" ] ||
  fail "the first start did not make the root's folders"
focus "$viewer"
# The identity, as the secretary types it: surname, Tab, first name, Tab, date.
x_type_fields 'dupont' 'marie' '01021985'
# Ctrl+Enter acts as the keys go down: Ctrl is let go before Enter here.
xdotool keydown ctrl keydown Return keyup ctrl keyup Return

dialog=$(wait_window 'Ajouter un Pr') || fail "the prefix dialog did not open"
say "prefix dialog $dialog"
focus "$dialog"
xdotool type --delay 40 'echo'
xdotool key Return

confirm=$(wait_window 'Ranger la Fiche dans son Dossier') || fail "the confirmation did not open"
say "confirmation $confirm"
focus "$confirm"
xdotool key Return

folder=
for _ in $(seq 1 100); do
  folder=$(find "$root" -mindepth 2 -maxdepth 2 -type d -name 'DUPONT MARIE 01-02-1985' | head -n1)
  # The index is written key by key; the day's entry comes last.
  [ -n "$folder" ] && grep -q '=SCAN-0001_ECHO.PDF' "$folder/_INDEX.INI" 2>/dev/null && break
  sleep 0.1
done
[ -n "$folder" ] || fail "no patient folder DUPONT MARIE 01-02-1985 under $root"
[ -f "$folder/SCAN-0001_ECHO.PDF" ] || fail "the document is not in $folder as SCAN-0001_ECHO.PDF"
[ ! -e "$work/inbox/Scan_0001.pdf" ] || fail "the dropped file is still in the inbox"
cmp -s "$pdf" "$folder/SCAN-0001_ECHO.PDF" || fail "the filed document differs from the dropped one"
index=$(tr -d '\r' <"$folder/_INDEX.INI")
for line in '[IDENTITE]' 'NOM=DUPONT' 'PRENOM=MARIE' 'DATE_NAISS=01/02/1985' '[FICHIER]' \
  "CHEMIN=$folder" '[DOCUMENTS]' 'TYPE_DERNIER=ECHO' 'LISTE_PREFIXES='; do
  grep -qxF -- "$line" <<<"$index" || fail "the index lacks the line $line"
done
grep -qE '^[0-9]{2}/[0-9]{2}/[0-9]{4}=SCAN-0001_ECHO.PDF$' <<<"$index" ||
  fail "the index lacks the day's entry for SCAN-0001_ECHO.PDF"
say "filed into $folder"

# Route 1: a second document after a filing; Enter, Enter, Enter.
cp "$pdf" "$work/inbox/Lettre_0002.pdf"
"$bin" "$work/inbox/Lettre_0002.pdf" >>"$work/quorvane.log" 2>&1
viewer=$(wait_window '^PDF$') || fail "the viewer did not show the second document"
focus "$viewer"
xdotool key Return
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Return
sleep 1
xdotool search --onlyvisible --name 'Ajouter un Pr' >/dev/null 2>&1 &&
  fail "bare Enter on a new document opened the prefix dialog"
xdotool search --onlyvisible --name 'Ranger la Fiche' >/dev/null 2>&1 &&
  fail "bare Enter on a new document asked to file it"
[ -f "$work/inbox/Lettre_0002.pdf" ] || fail "bare Enter moved the second document"
filed=$(find "$folder" -maxdepth 1 -type f ! -name '_INDEX.INI' ! -name '.*' | wc -l)
[ "$filed" -eq 1 ] || fail "the first patient's folder holds $filed documents after bare Enter"
index=$(tr -d '\r' <"$folder/_INDEX.INI")
grep -qxF 'NOM=DUPONT' <<<"$index" || fail "the first patient's index lost NOM=DUPONT"
grep -qxF 'PRENOM=MARIE' <<<"$index" || fail "the first patient's index lost PRENOM=MARIE"
say "route 1: bare Enter on a new document filed nothing"

# Route 2: an identity typed for the second document, then a third one.
focus "$viewer"
x_type_fields 'martin' 'paul'
cp "$unnamed" "$work/inbox/Lettre_0003.pdf"
"$bin" "$work/inbox/Lettre_0003.pdf" >>"$work/quorvane.log" 2>&1
sleep 1.5
viewer=$(wait_window '^PDF$') || fail "the viewer did not show the third document"
focus "$viewer"
xdotool keydown ctrl key Return keyup ctrl
sleep 1.5
xdotool search --onlyvisible --name 'Ajouter un Pr' >/dev/null 2>&1 &&
  fail "Ctrl+Enter on the third document opened the prefix dialog with the former identity"
[ -z "$(find "$root" -mindepth 2 -maxdepth 2 -type d -name 'MARTIN*')" ] ||
  fail "a folder was made for the identity typed for another document"
[ -f "$work/inbox/Lettre_0003.pdf" ] || fail "the third document was filed under the former identity"
# The message about the empty identity, closed.
xdotool key Return
sleep 0.5
viewer=$(wait_window '^PDF$') || fail "the viewer is gone"
focus "$viewer"
x_type_fields 'durand' 'lea' '12121960'
xdotool keydown ctrl key Return keyup ctrl
dialog=$(wait_window 'Ajouter un Pr') || fail "the prefix dialog did not open for the third document"
focus "$dialog"
xdotool key Return
confirm=$(wait_window 'Ranger la Fiche dans son Dossier') || fail "the confirmation did not open"
focus "$confirm"
xdotool key Return
third=
for _ in $(seq 1 100); do
  third=$(find "$root" -mindepth 2 -maxdepth 2 -type d -name 'DURAND LEA 12-12-1960' | head -n1)
  [ -n "$third" ] && grep -q '=LETTRE-0003.PDF' "$third/_INDEX.INI" 2>/dev/null && break
  sleep 0.1
done
[ -n "$third" ] && [ -f "$third/LETTRE-0003.PDF" ] ||
  fail "the third document is not in DURAND LEA 12-12-1960"
[ -z "$(find "$root" -mindepth 2 -maxdepth 2 -type d -name 'MARTIN*')" ] ||
  fail "a folder was made for the identity typed for another document"
[ -f "$work/inbox/Lettre_0002.pdf" ] || fail "the second document, never filed, left the inbox"
say "route 2: the third document came with empty fields and went to its own patient"

# The keyboard road into the folder found: the identity, then Tab past
# "Créer + Ranger" onto the found folders, Enter on the one pointed at.
cp "$unnamed" "$work/inbox/Scan_0004.pdf"
"$bin" "$work/inbox/Scan_0004.pdf" >>"$work/quorvane.log" 2>&1
viewer=$(wait_window '^PDF$') || fail "the viewer did not show the fourth PDF"
focus "$viewer"
x_type_fields 'dupont' 'marie' '01021985'
# On to the found folders.
xdotool key Tab
sleep 0.3
xdotool key Return
dialog=$(wait_window 'Ajouter un Pr') || fail "Tab and Enter in the found folders did not open the prefix dialog"
focus "$dialog"
xdotool type --delay 40 'bio'
xdotool key Return
confirm=$(wait_window 'Ranger la Fiche dans son Dossier') || fail "the fourth confirmation did not open"
focus "$confirm"
xdotool key Return
for _ in $(seq 1 100); do
  grep -q '=SCAN-0004_BIO.PDF' "$folder/_INDEX.INI" 2>/dev/null && break
  sleep 0.1
done
[ -f "$folder/SCAN-0004_BIO.PDF" ] || fail "the fourth document is not in $folder as SCAN-0004_BIO.PDF"
[ -f "$folder/SCAN-0001_ECHO.PDF" ] || fail "the first document left $folder"
[ ! -e "$work/inbox/Scan_0004.pdf" ] || fail "the fourth dropped file is still in the inbox"
grep -q 'TYPE_DERNIER=BIO' "$folder/_INDEX.INI" || fail "the index does not record the fourth prefix"
[ "$(find "$root" -mindepth 2 -maxdepth 2 -type d -name 'DUPONT MARIE*' | wc -l)" = 1 ] ||
  fail "a second folder was made for the same patient"
say "keyboard road: filed into the found folder $folder"
exit 0
