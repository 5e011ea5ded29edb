#!/usr/bin/env python3
# Whole-process benchmark of the commands that write a whole catalogue: --liste, --export
# csv, json and exp, and --karte x.svg on a catalogue of a million objects (all of them in
# the map's view). Each is timed and its peak memory taken in the same run as its
# reference: --liste and --export json against awk writing the same bytes from the CSV
# export (checked equal), every peak against a scripted start and quit of the same
# catalogue. Runs are paired (command, reference, command, reference, ...) and the
# medians compared, in one folder in memory where the machine has one.
# Usage: output_bench [sternkat] [objects]
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STERNKAT = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "@STERNKAT_BINARY@")
OBJECTS = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
PAIRS = 3

# The list's rows from the CSV export (header and CR dropped), with the columns' widths
# given: the same bytes as --liste.
LIST_AWK = r'''
BEGIN { FS = ","; split(widths, w, " ") }
{
  printf "%*s  %-*s  %*s  %*s  %*s  %*s  %*s  %*s  %-*s  %*s\n", w[1], $1, w[2], $2, w[3], $3,
    w[4], $4, w[5], $5, w[6], $6 == "" ? "--" : $6, w[7], $7 == "" ? "--" : $7,
    w[8], $8 == "" ? "--" : $8, w[9], $9 == "" ? "--" : $9, w[10], $10
}'''

# The JSON export from the same CSV: the same bytes as --export json.
JSON_AWK = r'''
function n(v) { return v == "" ? "null" : v }
BEGIN { FS = ","; printf "[" }
{
  printf "%s  {\"nr\": %s, \"kind\": \"%s\", \"x\": %s, \"y\": %s, \"z\": %s, \"planets\": %s, \"moons\": %s, \"stars\": %s, \"name\": %s}",
    (NR > 1 ? ",\n" : "\n"), $1, $2, $3, $4, $5, n($6), n($7), n($8), ($2 == "PS" ? "\"" $9 "\"" : "null")
}
END { printf "\n]\n" }'''


def run(command, out_path, env=None):
    """Runs Command with its output into Out; returns seconds and peak memory in KiB."""
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed with {status}")
    return seconds, usage.ru_maxrss


def paired(command, reference):
    """Medians of paired runs: (command seconds, command KiB, reference seconds, reference KiB)."""
    a, b = [], []
    for _ in range(PAIRS):
        a.append(command())
        b.append(reference())
    return (statistics.median(x[0] for x in a), statistics.median(x[1] for x in a),
            statistics.median(x[0] for x in b), statistics.median(x[1] for x in b))


def make_catalogue():
    """A catalogue of every kind, all objects within 1400 units of the origin. Written as it
    is made: the children of this process start out with its memory, which would count in
    their peaks."""
    rng = random.Random(7)
    codes = ["PS", "OP", "BH", "SN", "NE", "GS", "UM", "US"]
    with open("catalogue.exp", "w", newline="") as f:
        f.write("MH;0;0;0\r\n")
        for i in range(1, OBJECTS):
            code = codes[i % 8]
            x, y, z = (rng.randint(-1400, 1400) for _ in range(3))
            if code == "PS":
                f.write(f"PS;{x};{y};{z};{i % 13};{i % 40};Sys{i}\r\n")
            elif code == "OP":
                f.write(f"OP;{x};{y};{z};{i % 5}\r\n")
            else:
                f.write(f"{code};{x};{y};{z}\r\n")
    subprocess.run([STERNKAT, "--import", "--austausch", "catalogue.exp"], check=True,
                   stdout=subprocess.DEVNULL)
    os.remove("catalogue.exp")


def main():
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="sternkat-output-bench-", dir=base)
    try:
        os.chdir(work)
        make_catalogue()
        objects = os.path.getsize("Sternkat.dat") // 48
        with open("quit.keys", "w") as f:
            f.write("Esc\nJ\n")
        quit_env = dict(os.environ, STERNKAT_SCRIPT="quit.keys")
        start_quit = lambda: run([STERNKAT], "quit.out", quit_env)
        start_quit()  # the first start may record the whole catalogue in its history

        # The references' input, made once: the CSV export without its header and CRs.
        subprocess.run(f"'{STERNKAT}' --export csv --bezug 0,0,0 | tail -n +2 | tr -d '\\r' > dist.csv",
                       shell=True, check=True)
        subprocess.run(f"'{STERNKAT}' --export csv | tail -n +2 | tr -d '\\r' > plain.csv",
                       shell=True, check=True)
        # The columns' widths, as --liste works them out: the widest value of each ("--" for
        # an empty field; the names are ASCII, one byte a character).
        widths = [0] * 10
        with open("dist.csv") as f:
            for row in f:
                for c, value in enumerate(row.rstrip("\n").split(",")):
                    widths[c] = max(widths[c], len(value) if value else 2)
        widths_text = " ".join(str(w) for w in widths)

        def awk(program, csv, out, extra=()):
            return lambda: run(["awk", *extra, program, csv], out)

        rows = []
        list_ref = awk(LIST_AWK, "dist.csv", "list.awk.txt", ["-v", f"widths={widths_text}"])
        json_ref = awk(JSON_AWK, "plain.csv", "json.awk.txt")
        cases = [
            ("--liste", [STERNKAT, "--liste"], "list.out", list_ref, "list.awk.txt"),
            ("--export json", [STERNKAT, "--export", "json"], "json.out", json_ref, "json.awk.txt"),
            ("--export csv", [STERNKAT, "--export", "csv"], "csv.out", None, None),
            ("--export exp", [STERNKAT, "--export", "exp"], "exp.out", None, None),
            ("--karte x.svg", [STERNKAT, "--karte", "x.svg"], "svg.out", None, None),
        ]
        for name, command, out, reference, reference_out in cases:
            own = lambda: run(command, out)
            t, m, qt, qm = paired(own, start_quit)
            line = {"name": name, "seconds": t, "kib": m, "quit_kib": qm, "quit_seconds": qt}
            if reference:
                at, _, _, _ = paired(reference, lambda: (0.0, 0))
                t2, _, _, _ = paired(own, lambda: (0.0, 0))
                line["awk_seconds"] = at
                line["seconds"] = statistics.median([t, t2])
                if not filecmp(out, reference_out):
                    sys.exit(f"{name}: awk's output differs from Sternkat's; the reference is wrong")
            rows.append(line)

        print(f"whole-catalogue output of {objects} objects (median of {PAIRS} paired runs):")
        print(f"  scripted start and quit  {rows[0]['quit_seconds']:7.3f} s  "
              f"{rows[0]['quit_kib'] / 1024:7.1f} MiB")
        for r in rows:
            text = (f"  {r['name']:<15} {r['seconds']:7.3f} s  {r['kib'] / 1024:7.1f} MiB  "
                    f"memory ratio to start+quit {r['kib'] / r['quit_kib']:5.2f} (goal <= 1.10)")
            if "awk_seconds" in r:
                text += (f"  awk {r['awk_seconds']:6.3f} s, ratio to awk "
                         f"{r['seconds'] / r['awk_seconds']:5.2f} (goal <= 1)")
            print(text)
    finally:
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)


def filecmp(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


if __name__ == "__main__":
    main()
