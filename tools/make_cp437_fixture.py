#!/usr/bin/env python3
"""Writes tests/platform/cp437_glyphs.inc: the character a DOS screen shows for each of
the 256 bytes, as the code page 437 test compares it with the program's own table.

Bytes 32 to 126 and 128 to 255 come from Python's cp437 codec. Python decodes the
control range (0 to 31 and 127) to the control characters themselves; the screen shows
symbols there, which are named below by their Unicode names and looked up through
unicodedata, so a mistyped name fails here instead of landing in the fixture. Byte 0
shows as a blank.
"""
import sys
import unicodedata

CONTROL_GLYPHS = [
    "SPACE", "WHITE SMILING FACE", "BLACK SMILING FACE", "BLACK HEART SUIT",
    "BLACK DIAMOND SUIT", "BLACK CLUB SUIT", "BLACK SPADE SUIT", "BULLET",
    "INVERSE BULLET", "WHITE CIRCLE", "INVERSE WHITE CIRCLE", "MALE SIGN",
    "FEMALE SIGN", "EIGHTH NOTE", "BEAMED EIGHTH NOTES", "WHITE SUN WITH RAYS",
    "BLACK RIGHT-POINTING POINTER", "BLACK LEFT-POINTING POINTER", "UP DOWN ARROW",
    "DOUBLE EXCLAMATION MARK", "PILCROW SIGN", "SECTION SIGN", "BLACK RECTANGLE",
    "UP DOWN ARROW WITH BASE", "UPWARDS ARROW", "DOWNWARDS ARROW", "RIGHTWARDS ARROW",
    "LEFTWARDS ARROW", "RIGHT ANGLE", "LEFT RIGHT ARROW", "BLACK UP-POINTING TRIANGLE",
    "BLACK DOWN-POINTING TRIANGLE",
]
DELETE_GLYPH = "HOUSE"


def glyph(byte):
    if byte < 32:
        return unicodedata.lookup(CONTROL_GLYPHS[byte])
    if byte == 127:
        return unicodedata.lookup(DELETE_GLYPH)
    return bytes([byte]).decode("cp437")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/platform/cp437_glyphs.inc"
    with open(out, "w", encoding="ascii") as f:
        f.write("// Made by tools/make_cp437_fixture.py; byte, character shown, Unicode name.\n")
        for byte in range(256):
            ch = glyph(byte)
            f.write("{0x%02X, 0x%04X},  // %s\n" % (byte, ord(ch), unicodedata.name(ch, "?")))


if __name__ == "__main__":
    main()
