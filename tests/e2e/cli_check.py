"""Independent readers for what the command line writes: Python's csv and json modules for
the exports, the imaging library for the PCX and PNG pictures, and a comparison of a
rendered SVG with the PCX that allows for anti-aliasing.

Usage:
  cli_check.py exports EXP CSV JSON [X,Y,Z]   the three exports hold the same objects
  cli_check.py png PCX PNG SCALE              the PNG is the PCX's picture, scaled
  cli_check.py svg PCX RENDERED               the rendered SVG agrees with the PCX
"""
import csv
import io
import json
import math
import sys


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def exchange_objects(path):
    """The objects of an exchange file (code page 437, CR LF) as the exports show them."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        fail("exchange file does not end with CR LF")
    objects = []
    for number, line in enumerate(data.decode("cp437").split("\r\n")[:-1]):
        kind, rest = line.split(";", 1)
        fields = rest.split(";", 5 if kind == "PS" else 3)
        obj = {"nr": number, "kind": kind, "x": int(fields[0]), "y": int(fields[1]),
               "z": int(fields[2]), "planets": None, "moons": None, "stars": None, "name": None}
        if kind == "PS":
            obj.update(planets=int(fields[3]), moons=int(fields[4]), name=fields[5])
        elif kind == "OP":
            obj["stars"] = int(fields[3])
        objects.append(obj)
    return objects


def check_exports(exp, csv_path, json_path, reference=None):
    expected = exchange_objects(exp)
    with open(csv_path, "rb") as f:
        raw = f.read()
    if b"\n" in raw.replace(b"\r\n", b""):
        fail("CSV has a line end other than CR LF")
    rows = list(csv.DictReader(io.StringIO(raw.decode("utf-8"), newline="")))
    header = "nr,kind,x,y,z,planets,moons,stars,name" + (",distance" if reference else "")
    if raw.decode("utf-8").split("\r\n")[0] != header:
        fail("CSV header is " + raw.decode("utf-8").split("\r\n")[0])
    with open(json_path, encoding="utf-8") as f:
        objects = json.load(f)
    if len(rows) != len(expected) or len(objects) != len(expected):
        fail("%d objects in the exchange file, %d in CSV, %d in JSON"
             % (len(expected), len(rows), len(objects)))
    for want, row, obj in zip(expected, rows, objects):
        as_csv = {k: ("" if v is None else str(v)) for k, v in want.items()}
        distance_csv = row.pop("distance", None)
        distance_json = obj.pop("distance", None)
        if row != as_csv:
            fail("CSV row %s, expected %s" % (row, as_csv))
        if obj != want:
            fail("JSON object %s, expected %s" % (obj, want))
        if reference:
            d = math.sqrt(sum((want[a] - reference[i]) ** 2 for i, a in enumerate("xyz")))
            if abs(float(distance_csv) - d) > 0.006 or abs(distance_json - d) > 0.006:
                fail("distance %s / %s, expected %.3f" % (distance_csv, distance_json, d))


def load_rgb(path):
    from PIL import Image
    image = Image.open(path)
    image.load()
    return image.convert("RGB")


def check_png(pcx, png, scale):
    a, b = load_rgb(pcx), load_rgb(png)
    if b.size != (640 * scale, 480 * scale):
        fail("PNG is %dx%d" % b.size)
    pa, pb = a.load(), b.load()
    for y in range(480 * scale):
        for x in range(640 * scale):
            p, q = pa[x // scale, y // scale], pb[x, y]
            # The PCX keeps 6-bit colours times 4, the PNG the colours as shown (63 → 255).
            if any(abs(p[i] - q[i]) > 4 for i in range(3)):
                fail("PNG pixel %d,%d is %s, the PCX has %s" % (x, y, q, p))


def check_svg(pcx, rendered):
    a, b = load_rgb(pcx), load_rgb(rendered)
    if b.size != (640, 480):
        fail("rendered SVG is %dx%d" % b.size)
    pa, pb = a.load(), b.load()

    def lit(p):
        return max(p) > 60

    def near(picture, x, y, test):
        return any(test(picture[x + dx, y + dy]) for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                   if 0 <= x + dx < 640 and 0 <= y + dy < 480)

    drawn = same = 0
    for y in range(480):
        for x in range(640):
            p, q = pa[x, y], pb[x, y]
            if lit(p):
                drawn += 1
                if all(abs(p[i] - q[i]) <= 48 for i in range(3)):
                    same += 1
                # Every drawn pixel has ink of its own colour at most one pixel away.
                if not near(pb, x, y, lambda r: all(abs(p[i] - r[i]) <= 96 for i in range(3))):
                    fail("PCX pixel %d,%d %s has nothing like it in the SVG" % (x, y, p))
            elif max(q) > 160 and not near(pa, x, y, lit):
                fail("SVG draws %s at %d,%d where the PCX is dark" % (q, x, y))
    # Anti-aliasing softens the diagonals; nearly every pixel keeps its colour.
    if drawn == 0 or same < 0.85 * drawn:
        fail("only %d of %d drawn pixels agree" % (same, drawn))


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "exports":
        ref = tuple(int(v) for v in sys.argv[5].split(",")) if len(sys.argv) > 5 else None
        check_exports(sys.argv[2], sys.argv[3], sys.argv[4], ref)
    elif what == "png":
        check_png(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif what == "svg":
        check_svg(sys.argv[2], sys.argv[3])
    else:
        fail("unknown check " + what)
