"""A season of play against the history beside the catalogue, on the real binary.

Ten turn reports and two ally files reach the catalogue by every path (--import, -a with a
file and through standard input, I in the browser), with hand edits, a catalogue put back
from Sternkat.bak by hand and a report imported twice. A model computes from the same
files what the catalogue and the history must hold, and every question's answer
(--verlauf, --neu, --objekt, --kurs, --liste/--export --verlauf) is checked against it.

Usage: history_season.py STERNKAT FOLDER SAMPLE-CATALOGUE
"""
import csv
import io
import os
import random
import re
import shutil
import sqlite3
import struct
import subprocess
import sys

binary, folder = sys.argv[1], sys.argv[2]
failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(what + (": " + detail if detail else ""))
        print("FAIL: " + what + (": " + detail if detail else ""), file=sys.stderr)


def run(*args, keys=None, stdin=None, env=None):
    environment = dict(os.environ)
    if keys is not None:
        with open(os.path.join(folder, "keys.txt"), "w") as f:
            f.write("\n".join(keys) + "\n")
        environment["STERNKAT_SCRIPT"] = "keys.txt"
    environment.update(env or {})
    result = subprocess.run([binary, *args], cwd=folder, input=stdin, capture_output=True,
                            env=environment)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


# --- The files of the season ---------------------------------------------------------------

rng = random.Random(17)
NoName = "noch kein Name"


def report_file(number):
    """A report and what it names, in order: (kind, x, y, z, count1, count2, name), and the
    ship's track."""
    lines, named, track = ["ORVANIS Zugbericht %d" % number, ""], [], []

    def move(p):
        lines.append("      Position : %d/%d/%d" % p)
        if not track or track[-1] != p:
            track.append(p)

    ship = (rng.randrange(0, 12) * 10, rng.randrange(-1, 2) * 10, rng.randrange(0, 12) * 10)
    move(ship)
    lines.append("      Ergebnisse der Raumabtastung relativ zur Schiffsposition:")
    lines.append("      Position : %d/%d/%d" % ship)  # passed over, as the game repeats it
    for _ in range(8):
        d = (rng.randrange(-2, 3) * 10, 0, rng.randrange(-2, 3) * 10)
        star = rng.random() < 0.6
        lines.append("      %s %d/%d/%d" % ((("Sternortung" if star else "Massenortung"),) + d))
        named.append(("US" if star else "UM", ship[0] + d[0], ship[1] + d[1], ship[2] + d[2],
                      0, 0, ""))
    lines.append("")
    ship = (ship[0] + 10, ship[1], ship[2] + 10)
    move(ship)
    lines.append("      Planetensystemabtastung:")
    if rng.random() < 0.5:
        name = "Stern%d" % rng.randrange(100)
        lines.append("      Name des Zentralgestirnes : " + name)
    else:
        name = NoName
        lines.append("      Das Zentralgestirn tr\u00e4gt noch keinen Namen")
    planets, moons = rng.randrange(0, 9), rng.randrange(0, 20)
    lines.append("      Das System besitzt %d Planeten und %d Monde." % (planets, moons))
    named.append(("PS",) + ship + (planets, moons, name))
    if rng.random() < 0.5:
        lines.append("      Planetensystem benennen:")
        given = "Neu%d" % number
        lines.append("      Name: " + given)
        named.append(("PS",) + ship + (0, 0, given))
    ship = (ship[0] - 20, ship[1], ship[2])
    lines.append("      Das Schiff befindet sich in der N\u00e4he eines Black Holes.")
    move(ship)
    named.append(("BH",) + ship + (0, 0, ""))
    lines.append("Ende")
    return "".join(l + "\r\n" for l in lines).encode("cp437"), named, track


def ally_file(objects):
    lines = ["MH;0;0;0"]
    named = [("MH", 0, 0, 0, 0, 0, "")]
    for _ in range(objects):
        kind = rng.choice(["PS", "OP", "GS", "SN", "US"])
        p = (rng.randrange(0, 14) * 10, rng.randrange(-1, 2) * 10, rng.randrange(0, 14) * 10)
        if kind == "PS":
            c1, c2, name = rng.randrange(1, 9), rng.randrange(0, 9), "Ally%d" % rng.randrange(50)
            lines.append("PS;%d;%d;%d;%d;%d;%s" % (p + (c1, c2, name)))
        elif kind == "OP":
            c1, c2, name = rng.randrange(2, 5), 0, ""
            lines.append("OP;%d;%d;%d;%d" % (p + (c1,)))
        else:
            c1, c2, name = 0, 0, ""
            lines.append("%s;%d;%d;%d" % ((kind,) + p))
        named.append((kind,) + p + (c1, c2, name))
    return "".join(l + "\r\n" for l in lines).encode("cp437"), named, []


files = {}
for n in range(1, 11):
    files["zug%02d.txt" % n] = report_file(n)
files["freund1.exp"] = ally_file(25)
files["freund2.exp"] = ally_file(25)
for name, (data, _, _) in files.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)

# --- The model -----------------------------------------------------------------------------

Refiners = {"BH", "SN", "NE", "GS", "MH"}


def state_of(kind, c1, c2, name):
    if kind == "PS":
        return (kind, c1, c2, name[:30])
    if kind == "OP":
        return (kind, c1, 0, "")
    return (kind, 0, 0, "")


def merge(catalogue, item):
    """The merge rule of both imports; gives the outcome."""
    kind, x, y, z, c1, c2, name = item
    at = (x, y, z)
    old = catalogue.get(at)
    if old is None:
        catalogue[at] = state_of(kind, c1, c2, name)
        return "neu"
    new = old
    if old[0] == "US":
        if kind in ("PS", "OP") or kind in Refiners:
            new = state_of(kind, c1, c2, name)
    elif old[0] == "UM":
        if kind in Refiners:
            new = (kind, 0, 0, "")
    elif old[0] == "PS":
        new = ("PS", old[1] or c1, old[2] or c2, name[:30] if old[3] == NoName else old[3])
    catalogue[at] = new
    return "verfeinert" if new != old else "unverändert"


def read_catalogue():
    """Sternkat.dat by coordinates (the last object at a position counts)."""
    with open(os.path.join(folder, "Sternkat.dat"), "rb") as f:
        data = f.read()
    codes = ["PS", "OP", "BH", "SN", "NE", "GS", "UM", "US", "MH"]
    catalogue = {}
    for i in range(0, len(data), 48):
        x, y, z, kind, c1, c2, length = struct.unpack_from("<iiiBhhB", data, i)
        name = data[i + 18:i + 18 + length].decode("cp437")
        catalogue[(x, y, z)] = state_of(codes[kind], c1, c2, name)
    return catalogue


class Model:
    def __init__(self, catalogue):
        self.catalogue = dict(catalogue)
        self.events = []   # (kind, file, counts, repeat_of)
        self.entries = {}  # position -> [(event, outcome, state)] in the order they happened
        self.track = []    # (event, file, position)
        self.digests = {}  # file bytes -> first event
        self.record_outside(catalogue, {})

    def add_event(self, kind, file, counts, repeat_of=0):
        self.events.append((kind, file, counts, repeat_of))
        return len(self.events)

    def record_changes(self, kind, before, after, event=None):
        changes = []
        for at in sorted(set(before) | set(after)):
            if at not in before:
                changes.append((at, "neu", after[at]))
            elif at not in after:
                changes.append((at, "gelöscht", before[at]))
            elif before[at] != after[at]:
                changes.append((at, "geändert", after[at]))
        if not changes:
            return []
        counts = tuple(sum(1 for c in changes if c[1] == w) for w in ("neu", "geändert", "gelöscht"))
        if event is None:
            event = self.add_event(kind, "-", counts)
        return [(at, event, what, state) for at, what, state in changes]

    def record_outside(self, before, after_or_empty):
        after = after_or_empty if after_or_empty else before
        base = {} if not after_or_empty else before
        for at, event, what, state in self.record_changes("von außen", base, after):
            self.entries.setdefault(at, []).append((event, what, state))
        self.catalogue = dict(after)

    def session(self, steps, saved_catalogue=None):
        """One save's worth: imports in order, and optionally the catalogue as saved (the
        hand edits are its difference from what the imports left)."""
        rows = []
        for name in steps:
            data, named, track = files[name]
            outcomes, states = [], []
            for item in named:
                if item[1:4] == (0, 0, 0) and (0, 0, 0) not in self.catalogue:
                    # The list's head (MH at 0/0/0) takes it: no object of the catalogue.
                    outcomes.append("unverändert")
                    states.append(None)
                    continue
                outcomes.append(merge(self.catalogue, item))
                states.append(self.catalogue[item[1:4]])
            counts = tuple(outcomes.count(w) for w in ("neu", "verfeinert", "unverändert"))
            kind = "Austausch" if name.endswith(".exp") else "Bericht"
            shown = "(Standardeingabe)" if name.startswith("<") else name
            repeat = self.digests.get(data, 0)
            event = self.add_event(kind, shown if not name.startswith("<") else shown, counts, repeat)
            if repeat:
                continue
            self.digests[data] = event
            # One sighting per position the file names, in the order of first mention,
            # with the state its last mention left: new when the first mention added
            # it, else refined when any mention refined it, else unchanged.
            sighted = {}
            for item, outcome, state in zip(named, outcomes, states):
                if state is None:
                    continue
                at = item[1:4]
                if at not in sighted:
                    sighted[at] = [outcome, state]
                    continue
                if sighted[at][0] == "unverändert":
                    sighted[at][0] = outcome
                sighted[at][1] = state
            for at, (outcome, state) in sighted.items():
                rows.append((at, event, outcome, state))
            self.track += [(event, shown, p) for p in track]
        if saved_catalogue is not None:
            hand = self.record_changes("von Hand", self.catalogue, saved_catalogue)
            rows += hand
            self.catalogue = dict(saved_catalogue)
        for at, event, outcome, state in rows:
            self.entries.setdefault(at, []).append((event, outcome, state))


# --- The season ----------------------------------------------------------------------------

shutil.copy(sys.argv[3], os.path.join(folder, "Sternkat.dat"))
model = Model(read_catalogue())

# 1. A batch of files on the command line; the first start records the catalogue found.
code, out, err = run("--import", "zug01.txt", "zug02.txt", "freund1.exp", "zug03.txt")
check("--import runs", code == 0, err)
model.session(["zug01.txt", "zug02.txt", "freund1.exp", "zug03.txt"])

# 2. -a with a file, and -a reading standard input.
code, _, err = run("-a", "zug04.txt", keys=["Enter", "Esc", "J"])
check("-a runs", code == 0, err)
model.session(["zug04.txt"])
with open(os.path.join(folder, "zug05.txt"), "rb") as f:
    code, _, err = run("-a", keys=["Enter", "Esc", "J"], stdin=f.read())
check("-a from standard input runs", code == 0, err)
files["<zug05"] = files["zug05.txt"]
model.session(["<zug05"])

# 3. I in the browser with an ally's file, then hand edits: the first object goes, the next
# becomes a black hole through C, and the session is saved.
shutil.copy(os.path.join(folder, "freund2.exp"), os.path.join(folder, "sternkat.exp"))
files["sternkat.exp"] = files["freund2.exp"]
code, _, err = run(keys=["Enter", "I", "Down", "Del", "J", "Down", "C", "2", "Esc", "J"])
check("browser session runs", code == 0, err)
model.session(["sternkat.exp"], saved_catalogue=read_catalogue())
hand = model.events[-1]
check("the browser session has hand edits", hand[0] == "von Hand" and hand[2][2] >= 1, str(hand))

# 4. More reports, then Sternkat.bak put back by hand: the next question records it.
code, _, err = run("--import", "zug06.txt", "zug07.txt", "zug08.txt", "zug09.txt")
check("second --import runs", code == 0, err)
model.session(["zug06.txt", "zug07.txt", "zug08.txt", "zug09.txt"])
shutil.copy(os.path.join(folder, "Sternkat.bak"), os.path.join(folder, "Sternkat.dat"))
before = dict(model.catalogue)
model.record_outside(before, read_catalogue())

# 5. A report imported a second time, then the last one.
code, out, err = run("--verlauf")  # the question that notices the catalogue put back
code, _, err = run("--import", "zug03.txt", "zug10.txt")
check("third --import runs", code == 0, err)
model.session(["zug03.txt", "zug10.txt"])

check("the catalogue is the model's", read_catalogue() == model.catalogue)

# --- The questions -------------------------------------------------------------------------

code, out, err = run("--verlauf")
lines = out.splitlines()
check("--verlauf: one line per event", len(lines) == len(model.events),
      "%d lines, %d events" % (len(lines), len(model.events)))
times = {}
pattern = re.compile(r"^ *(\d+)  (\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)  (.{9})  (.*?)  (.*)$")
for number, (line, event) in enumerate(zip(lines, model.events), 1):
    m = pattern.match(line)
    if not m:
        check("--verlauf line %d has its form" % number, False, line)
        continue
    kind, file, counts, repeat = event
    times[number] = m.group(2)
    words = ("neu", "verfeinert", "unverändert") if kind in ("Bericht", "Austausch") else \
        ("neu", "geändert", "gelöscht")
    expected = ", ".join("%d %s" % (n, w) for n, w in zip(counts, words))
    if repeat:
        expected += " (Wiederholung von %d)" % repeat
    got = (int(m.group(1)), m.group(3).rstrip(), m.group(4), m.group(5))
    check("--verlauf line %d" % number, got == (number, kind, file, expected), "%r" % (got,))
check("--verlauf: times in order", list(times.values()) == sorted(
    times.values(), key=lambda t: (t[6:10], t[3:5], t[0:2], t[11:])))


def state_text(state):
    kind, c1, c2, name = state
    if kind == "PS":
        return "PS %d Planeten, %d Monde, %s" % (c1, c2, name)
    if kind == "OP":
        return "OP %d Sterne" % c1
    return kind


def changes_text(before, after):
    parts = []
    if before[0] != after[0]:
        parts.append("Art %s → %s" % (before[0], after[0]))

    def field(name, was, now):
        if was != now:
            parts.append("%s %s → %s" % (name, was, now))
    ps = lambda s, i: (str(s[i]) if i < 3 else s[i]) if s[0] == "PS" else "--"
    if "PS" in (before[0], after[0]):
        field("Planeten", ps(before, 1), ps(after, 1))
        field("Monde", ps(before, 2), ps(after, 2))
        field("Name", ps(before, 3), ps(after, 3))
    if "OP" in (before[0], after[0]):
        field("Sterne", str(before[1]) if before[0] == "OP" else "--",
              str(after[1]) if after[0] == "OP" else "--")
    return ", ".join(parts)


for at, entries in sorted(model.entries.items()):
    code, out, err = run("--objekt", "%d,%d,%d" % at)
    expected, before = [], None
    for event, outcome, state in entries:
        kind, file = model.events[event - 1][0], model.events[event - 1][1]
        line = "%d  %s  %-9s  %s  %s: %s" % (event, times.get(event, "?"), kind, file, outcome,
                                            state_text(state))
        if before and changes_text(before, state):
            line += "; " + changes_text(before, state)
        expected.append(line)
        before = state
    check("--objekt %d,%d,%d" % at, out.splitlines() == expected,
          "\n  got:      %r\n  expected: %r" % (out.splitlines(), expected))

code, out, err = run("--kurs")
expected = ["%d  %s  %s  %d/%d/%d" % ((e, times.get(e, "?"), f) + p) for e, f, p in model.track]
check("--kurs", out.splitlines() == expected,
      "\n  got:      %r\n  expected: %r" % (out.splitlines()[:5], expected[:5]))


def positions_of_list(text):
    return [tuple(int(v) for v in line.split()[2:5]) for line in text.splitlines()]


def first_seen_since(n):
    return {at for at, entries in model.entries.items()
            if entries[0][0] >= n and at in model.catalogue}


last_import = max(i for i, e in enumerate(model.events, 1) if e[0] in ("Bericht", "Austausch"))
code, out, err = run("--neu")
check("--neu: the objects the last import brought",
      set(positions_of_list(out)) == first_seen_since(last_import), out)
for since in (1, 3, last_import - 2):
    code, out, err = run("--neu", "--seit", str(since))
    got = positions_of_list(out)
    check("--neu --seit %d" % since, set(got) == first_seen_since(since) and
          len(got) == len(set(got)), "%d rows, %d expected" % (len(got), len(first_seen_since(since))))

code, out, err = run("--export", "csv", "--verlauf")
rows = list(csv.DictReader(io.StringIO(out)))
check("--export csv --verlauf: every object", len(rows) == len(read_catalogue()) + 1)
seen = {}
for at, entries in model.entries.items():
    alive = [e for e in entries if e[1] != "gelöscht"]
    if alive:
        seen[at] = (alive[0][0], alive[-1][0])


def iso(shown):  # 26.12.2026 07:30:15 -> 2026-12-26T07:30:15Z
    return "%s-%s-%sT%sZ" % (shown[6:10], shown[3:5], shown[0:2], shown[11:])


for row in rows[1:]:
    at = (int(row["x"]), int(row["y"]), int(row["z"]))
    first, last = seen[at]
    source = model.events[last - 1][1]
    if source == "-":
        source = model.events[last - 1][0]
    got = (row["first_seen"], row["last_seen"], row["source"])
    want = (iso(times[first]), iso(times[last]), source)
    check("--export csv --verlauf %s" % (at,), got == want, "%r, expected %r" % (got, want))
code, out, err = run("--liste", "--verlauf")
check("--liste --verlauf: the source closes each row",
      all(line.rstrip().endswith(r["source"]) for line, r in zip(out.splitlines()[1:], rows[1:])))

# The database agrees with itself: each position's newest entry is the catalogue.
db = sqlite3.connect(os.path.join(folder, "Sternkat.db"))
state = {}
for x, y, z, kind, outcome in db.execute(
        "SELECT x, y, z, kind, outcome FROM sightings ORDER BY seq"):
    if outcome == "gelöscht":
        state.pop((x, y, z), None)
    else:
        state[(x, y, z)] = kind
check("the history's newest entries are the catalogue",
      state == {at: s[0] for at, s in read_catalogue().items()})
db.close()

print("%d events, %d positions with entries, %d failures" %
      (len(model.events), len(model.entries), len(failures)))
sys.exit(1 if failures else 0)
