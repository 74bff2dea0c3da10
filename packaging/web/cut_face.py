"""Cuts a face down to the Latin characters the page can show, and, for a
face whose licence reserves its name for the original, gives the cut one
of its own (the SIL Open Font License lets a modified face travel under
another name).
    cut_face.py SOURCE OUTPUT [--rename OLD=NEW ...] [--reserved NAME ...]
Each OLD in the face's names becomes NEW (spaced and unspaced forms both);
then no name of the face may still hold a --reserved NAME."""

import argparse
import logging
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

LATIN = "U+0020-007E,U+00A0-00FF"
# The records that name the face: family, subfamily, unique, full,
# PostScript and the typographic and WWS names.
NAMING_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 21, 22}
TRADEMARK_ID = 7  # names the original's trademark, which the cut no longer is


def main():
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)  # tables it drops, by name
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("output")
    ap.add_argument("--rename", action="append", default=[])
    ap.add_argument("--reserved", action="append", default=[])
    args = ap.parse_args()

    options = subset.Options()
    options.name_IDs = ["*"]      # the copyright and the licence's own records stay
    options.name_languages = ["*"]
    options.legacy_kern = True    # FreeType's kerning reads the old table
    font = TTFont(args.source, recalcTimestamp=False)  # the same cut, byte for byte, each time
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=subset.parse_unicodes(LATIN))
    cutter.subset(font)

    names = font["name"]
    if args.rename:
        pairs = []
        for rule in args.rename:
            old, new = rule.split("=", 1)
            pairs += [(old, new), (old.replace(" ", ""), new.replace(" ", ""))]
        for record in names.names:
            if record.nameID in NAMING_IDS:
                text = record.toUnicode()
                for old, new in pairs:
                    text = text.replace(old, new)
                record.string = text
        names.names = [r for r in names.names if r.nameID != TRADEMARK_ID]
    for record in names.names:
        if record.nameID in NAMING_IDS:
            held = [n for n in args.reserved if n.lower() in record.toUnicode().lower()]
            if held:
                sys.exit(f"cut_face: {args.output}: name {record.nameID} still reads {record.toUnicode()!r}")
    font.save(args.output)


if __name__ == "__main__":
    main()
