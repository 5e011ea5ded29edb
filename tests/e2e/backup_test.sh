# The backups survive the runs that change nothing: after "-l" without an exchange file
# emptied the catalogue, looking at it (Esc J, Esc N Esc J), an import of a missing file and
# a report that brings nothing new all keep Sternkat.bak; changing saves keep three
# generations; something in the way of a backup never stops the save.
# Usage: bash backup_test.sh <path-to-sternkat> [data-dir]
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# same FILE EXPECTED: FILE holds exactly the bytes of EXPECTED.
same() { cmp -s "$1" "$2"; }

dir=$(new_folder)
cp "$E2E_DATA/Sternkat.dat" "$E2E_DATA/report.txt" "$dir/"
cp "$E2E_DATA/Sternkat.dat" "$E2E_TMP/good.dat"
# The wrong start: the catalogue is now empty, the good one only in Sternkat.bak.
scripted_run "$dir" 'Space\nEsc\nJ\n' -l
check "-l without an exchange file: the list saved empty" [ "$(file_size "$dir/Sternkat.dat")" = 0 ]
check "-l without an exchange file: the good catalogue is Sternkat.bak" same "$dir/Sternkat.bak" "$E2E_TMP/good.dat"
cp "$dir/Sternkat.dat" "$E2E_TMP/empty.dat"

scripted_run "$dir" 'Esc\nJ\n'
check "start and quit: exit code 0 ($rc)" [ "$rc" = 0 ]
check "start and quit: Sternkat.bak still the good one" same "$dir/Sternkat.bak" "$E2E_TMP/good.dat"
scripted_run "$dir" 'Esc\nN\nEsc\nJ\n'
check "Esc N, then Esc J: Sternkat.bak still the good one" same "$dir/Sternkat.bak" "$E2E_TMP/good.dat"
rc=0
(cd "$dir" && "$E2E_BINARY" --import missing.txt > /dev/null 2> stderr.txt) || rc=$?
check "--import of a missing file: exit code 2 ($rc)" [ "$rc" = 2 ]
check "--import of a missing file: Sternkat.bak still the good one" same "$dir/Sternkat.bak" "$E2E_TMP/good.dat"
check "--import of a missing file: the catalogue untouched" same "$dir/Sternkat.dat" "$E2E_TMP/empty.dat"
check "nothing written: no second generation" [ ! -e "$dir/Sternkat.bak2" ]

# The good one back, as the README tells; a report whose objects are all known changes
# nothing either.
cp "$dir/Sternkat.bak" "$dir/Sternkat.dat"
scripted_run "$dir" 'Enter\nEsc\nJ\n' -a report.txt
cp "$dir/Sternkat.dat" "$E2E_TMP/imported.dat"
check "the report imported: the catalogue grew" [ "$(file_size "$dir/Sternkat.dat")" -gt "$(file_size "$E2E_TMP/good.dat")" ]
check "put back from Sternkat.bak: kept once, not moved to Sternkat.bak2" [ ! -e "$dir/Sternkat.bak2" ]
scripted_run "$dir" 'Enter\nEsc\nJ\n' -a report.txt
check "the same report again: Sternkat.bak still the good one" same "$dir/Sternkat.bak" "$E2E_TMP/good.dat"
check "the same report again: the catalogue as it was" same "$dir/Sternkat.dat" "$E2E_TMP/imported.dat"

# Changing saves: each moves the generations down, newest first; the fourth is dropped.
dir=$(new_folder)
for step in 1 2 3 4 5; do
  printf 'MH;0;0;0\r\nBH;%d;0;0\r\n' "$step" > "$dir/sternkat.exp"
  scripted_run "$dir" 'Esc\nJ\n' -l
  cp "$dir/Sternkat.dat" "$E2E_TMP/step$step.dat"
done
check "generations: Sternkat.bak is the fourth" same "$dir/Sternkat.bak" "$E2E_TMP/step4.dat"
check "generations: Sternkat.bak2 the third" same "$dir/Sternkat.bak2" "$E2E_TMP/step3.dat"
check "generations: Sternkat.bak3 the second" same "$dir/Sternkat.bak3" "$E2E_TMP/step2.dat"
check "generations: no fourth" [ ! -e "$dir/Sternkat.bak4" ]

# Something in the way of a backup: the save goes ahead, a German line says so.
for blocker in folder immutable; do
  dir=$(new_folder)
  printf 'MH;0;0;0\r\nBH;1;0;0\r\n' > "$dir/sternkat.exp"
  scripted_run "$dir" 'Esc\nJ\n' -l
  if [ "$blocker" = folder ]; then
    mkdir "$dir/Sternkat.bak"
  else
    cp "$dir/Sternkat.dat" "$dir/Sternkat.bak"
    printf 'MH;0;0;0\r\nBH;7;0;0\r\n' > "$dir/sternkat.exp"
    scripted_run "$dir" 'Esc\nJ\n' -l
    if ! chattr +i "$dir/Sternkat.bak" 2> /dev/null; then
      echo "skip: an immutable backup (needs root and a file system with chattr)"
      continue
    fi
  fi
  printf 'MH;0;0;0\r\nBH;2;0;0\r\n' > "$dir/sternkat.exp"
  scripted_run "$dir" 'Esc\nJ\n' -l
  [ "$blocker" = immutable ] && chattr -i "$dir/Sternkat.bak"
  check "$blocker at Sternkat.bak: exit code 0 ($rc)" [ "$rc" = 0 ]
  check "$blocker at Sternkat.bak: the catalogue saved" \
    python3 -c 'import sys, struct; sys.exit(struct.unpack("<i", open(sys.argv[1], "rb").read()[0:4])[0] != 2)' "$dir/Sternkat.dat"
  check "$blocker at Sternkat.bak: the German line names it" \
    grep -q '^sternkat: Unter "Sternkat.bak" konnte keine Sicherungskopie abgelegt werden' "$dir/stderr.txt"
  check "$blocker at Sternkat.bak: only that line" [ "$(wc -l < "$dir/stderr.txt")" = 1 ]
  check "$blocker at Sternkat.bak: no temporary left" [ ! -e "$dir/Sternkat.dat.neu" ] && [ ! -e "$dir/Sternkat.bak.neu" ]
done

e2e_finish
