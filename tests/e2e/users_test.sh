# Two users on one machine, root and nobody: the lock fails closed (a lock file the second
# user may not open, a FIFO or a folder at its name ends the start with 75 and touches
# nothing), the lock file takes the catalogue's permission bits, and in a shared sticky
# folder (as /tmp) a link of another user is not followed by any write: the catalogue, the
# exchange file, an export, a picture or the history.
# Usage: bash users_test.sh <path-to-sternkat> [data-dir]   (as root; skips otherwise)
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

if [ "$(id -u)" != 0 ] || ! command -v runuser > /dev/null || ! id nobody > /dev/null 2>&1; then
  echo "skip: needs root, runuser and the user nobody"
  exit 0
fi

# A place both users reach, with a copy of the program nobody may run.
shared=$(mktemp -d "${TMPDIR:-/tmp}/sternkat-users.XXXXXX")
trap 'e2e_cleanup; rm -rf "$shared"' EXIT
chmod 755 "$shared"
cp "$E2E_BINARY" "$shared/sternkat"
chmod 755 "$shared/sternkat"
E2E_BINARY="$shared/sternkat"

# record X: one black hole at X as a 48-byte record.
record() {
  python3 -c 'import struct, sys; sys.stdout.buffer.write(struct.pack("<iiiB", int(sys.argv[1]), 0, 0, 2).ljust(48, b"\0"))' "$1"
}

# as_nobody FOLDER KEYS ARGS...: a scripted run as nobody in FOLDER; sets rc.
as_nobody() {
  local folder=$1 keys=$2
  shift 2
  printf '%b' "$keys" > "$folder/keys.txt"
  chmod 644 "$folder/keys.txt"
  rc=0
  (cd "$folder" && timeout 20 runuser -u nobody -- env STERNKAT_SCRIPT=keys.txt \
    "$E2E_BINARY" "$@" < /dev/null > /dev/null 2> "$folder/stderr.txt") || rc=$?
}

# A shared 0777 folder, root's Sternkat started under umask 077 on a catalogue all may
# write: the lock file is as open as the catalogue, so nobody's start sees the lock.
for catalogue_mode in 666 600; do
  dir="$shared/gemeinsam$catalogue_mode"
  mkdir "$dir"
  chmod 777 "$dir"
  { record 1; record 2; } > "$dir/Sternkat.dat"
  chmod "$catalogue_mode" "$dir/Sternkat.dat"
  cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
  umask 077
  start_sternkat "$dir" tmux-256color
  umask 022
  wait_for_text "Entfernung"
  check "umask 077, catalogue $catalogue_mode: the lock file is $catalogue_mode" \
    [ "$(stat -c %a "$dir/Sternkat.lck")" = "$catalogue_mode" ]
  as_nobody "$dir" 'Down\nDel\nJ\nEsc\nJ\n'
  check "catalogue $catalogue_mode: nobody's second start ends with 75 ($rc)" [ "$rc" = 75 ]
  if [ "$catalogue_mode" = 666 ]; then
    check "catalogue 666: nobody is told the catalogue is open elsewhere" \
      grep -q "anderen Sternkat" "$dir/stderr.txt"
  else
    check "catalogue 600: nobody is told why the lock cannot be taken" \
      grep -q "kann nicht gesperrt werden.*kein Zugriff" "$dir/stderr.txt"
  fi
  check "catalogue $catalogue_mode: nobody changed nothing" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
  send_key Escape
  send_key J
  code=$(wait_for_exit) || exit 1
  check "catalogue $catalogue_mode: root's Sternkat ends normally ($code)" [ "$code" = 0 ]
done

# Something other than a file at the lock's name: the start ends at once with 75, for
# root and for nobody, and no file is touched.
for blocker in fifo folder; do
  for user in root nobody; do
    dir="$shared/$blocker-$user"
    mkdir "$dir"
    chmod 777 "$dir"
    { record 1; record 2; } > "$dir/Sternkat.dat"
    chmod 666 "$dir/Sternkat.dat"
    cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
    if [ "$blocker" = fifo ]; then mkfifo -m 666 "$dir/Sternkat.lck"; else mkdir -m 777 "$dir/Sternkat.lck"; fi
    keys='Down\nDel\nJ\nEsc\nJ\n'
    if [ "$user" = root ]; then
      printf '%b' "$keys" > "$dir/keys.txt"
      rc=0
      (cd "$dir" && timeout 20 env STERNKAT_SCRIPT=keys.txt "$E2E_BINARY" < /dev/null \
        > /dev/null 2> stderr.txt) || rc=$?
    else
      as_nobody "$dir" "$keys"
    fi
    check "$blocker at Sternkat.lck, $user: exit code 75 ($rc)" [ "$rc" = 75 ]
    check "$blocker at Sternkat.lck, $user: says why" grep -q "keine gewöhnliche Datei" "$dir/stderr.txt"
    check "$blocker at Sternkat.lck, $user: the catalogue untouched" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
    check "$blocker at Sternkat.lck, $user: no backup made" [ ! -e "$dir/Sternkat.bak" ]
  done
done

# A shared sticky folder (1777, as /tmp): a link that another user planted there, leading
# to a file only root may write, is refused with error 5 and a line naming it; the file
# stays as it was. Links of the user themselves or of the folder's owner are followed.
secret="$shared/geheim"
# sticky_folder OWNER: a fresh 1777 folder belonging to OWNER; prints its path.
sticky_folder() {
  local folder
  folder=$(mktemp -d "$shared/tmp.XXXXXX")
  chown "$1" "$folder"
  chmod 1777 "$folder"
  echo "$folder"
}
# plant USER FOLDER NAME: USER puts a link NAME in FOLDER that leads to the secret file.
plant() {
  runuser -u "$1" -- ln -s "$secret" "$2/$3"
}
# as_root FOLDER ARGS...: the program as root in FOLDER (a scripted run when keys.txt is
# there); sets rc.
as_root() {
  local folder=$1
  shift
  rc=0
  (cd "$folder" && STERNKAT_SCRIPT=${script:-} timeout 20 "$E2E_BINARY" "$@" < /dev/null \
    > /dev/null 2> stderr.txt) || rc=$?
}
secret_is() { [ "$(cat "$secret")" = "$1" ]; }

for target in out.csv out.pcx Sternkat.dat sternkat.exp; do
  printf 'nur root\n' > "$secret"
  chmod 600 "$secret"
  dir=$(sticky_folder root)
  [ "$target" = sternkat.exp ] && cp "$E2E_DATA/Sternkat.dat" "$dir/"
  plant nobody "$dir" "$target"
  case $target in
    out.csv) script='' as_root "$dir" --export csv out.csv ;;
    out.pcx) script='' as_root "$dir" --karte out.pcx ;;
    Sternkat.dat) script='' as_root "$dir" --import "$E2E_DATA/report.txt" ;;
    sternkat.exp)
      printf 'E\nEsc\nJ\n' > "$dir/keys.txt"
      script=keys.txt STERNKAT_SCREEN=screen.txt as_root "$dir"
      ;;
  esac
  check "nobody's link $target in root's sticky folder: the file stays" secret_is "nur root"
  check "nobody's link $target: still a link" [ -L "$dir/$target" ]
  if [ "$target" = sternkat.exp ]; then
    check "nobody's link sternkat.exp: E reports error 5 and the browser goes on ($rc)" [ "$rc" = 0 ]
  else
    check "nobody's link $target: error 5 ($rc)" [ "$rc" = 5 ]
    check "nobody's link $target: the line names the link" \
      grep -q "\"$target\": Der symbolische Verweis gehört einem anderen Benutzer" "$dir/stderr.txt"
  fi
done

# Followed: root's own link, and the link of the folder's owner.
for owner in root:root nobody:nobody; do
  folder_owner=${owner%%:*} link_owner=${owner##*:}
  printf 'nur root\n' > "$secret"
  chmod 600 "$secret"
  dir=$(sticky_folder "$folder_owner")
  plant "$link_owner" "$dir" out.csv
  script='' as_root "$dir" --export csv out.csv
  check "$link_owner's link in $folder_owner's sticky folder: followed by root ($rc)" [ "$rc" = 0 ]
  check "$link_owner's link in $folder_owner's sticky folder: the file it names is the export" \
    grep -q "^nr,kind" "$secret"
done

# The history beside the catalogue: SQLite opens its file through a link itself, so
# nobody's link there must not lead root's import into an empty root-only file (SQLite
# would write its tables into it). The import itself is saved.
for target in Sternkat.db; do
  : > "$secret"
  chmod 600 "$secret"
  dir=$(sticky_folder root)
  plant nobody "$dir" "$target"
  script='' as_root "$dir" --import "$E2E_DATA/report.txt"
  check "nobody's link $target: the import ends well ($rc)" [ "$rc" = 0 ]
  check "nobody's link $target: the import is saved" [ -s "$dir/Sternkat.dat" ]
  check "nobody's link $target: the file it names stays empty" [ ! -s "$secret" ]
  check "nobody's link $target: still a link" [ -L "$dir/$target" ]
done

# A catalogue of root's in root's sticky folder, open to all: nobody's import cannot put its
# file in the catalogue's place (only root may replace it there), so it ends with error 5
# and a line saying why before anything is written: no temporary or second name of the
# catalogue is left that nobody could not remove, and every backup stays as it was.
dir=$(sticky_folder root)
{ record 1; record 2; } > "$dir/Sternkat.dat"
record 3 > "$dir/Sternkat.bak"
chmod 666 "$dir/Sternkat.dat" "$dir/Sternkat.bak"
cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
as_nobody "$dir" '' --import "$E2E_DATA/report.txt"
check "root's catalogue in root's sticky folder: nobody's import ends with 5 ($rc)" [ "$rc" = 5 ]
check "root's catalogue in a sticky folder: the line says why" grep -q "Sticky-Bit" "$dir/stderr.txt"
check "root's catalogue in a sticky folder: the catalogue stays" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
check "root's catalogue in a sticky folder: the backup stays" [ "$(stat -c %s "$dir/Sternkat.bak")" = 48 ]
check "root's catalogue in a sticky folder: nothing left behind" \
  [ -z "$(find "$dir" -name '*.neu*')" ]

# nobody writing: a link of the folder's owner (root) is followed, one of a third user not.
# The file they name lies in a folder where nobody may put the file that replaces it.
mkdir -m 777 "$shared/offen"
secret="$shared/offen/geheim"
for link_owner in root 4242; do
  printf 'offen\n' > "$secret"
  chmod 666 "$secret"
  dir=$(sticky_folder root)
  ln -s "$secret" "$dir/out.csv"
  chown -h "$link_owner" "$dir/out.csv"
  rc=0
  (cd "$dir" && timeout 20 runuser -u nobody -- "$E2E_BINARY" --export csv out.csv \
    > /dev/null 2> "$shared/stderr.txt") || rc=$?
  if [ "$link_owner" = root ]; then
    check "nobody follows the folder owner's link ($rc)" [ "$rc" = 0 ]
    check "nobody follows the folder owner's link: exported" grep -q "^nr,kind" "$secret"
  else
    check "nobody refuses a third user's link ($rc)" [ "$rc" = 5 ]
    check "nobody refuses a third user's link: the file stays" secret_is "offen"
  fi
done

e2e_finish
