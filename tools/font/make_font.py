#!/usr/bin/env python3
"""Builds the game's text font from its glyph table: make_font.py glyphs.txt out.ttf

Why bitmap strikes: the flip shows every other canvas column and 6 of every 13 rows,
so a stroke keeps its place on the display only if it covers whole canvas pixels, at
least 2 columns by 3 rows. An outline scales one design by the point size: a cell that
is 2 by 3 pixels at 16 points is 3.75 by 5.6 at 30 and 5 by 7.5 at 40, and without
hinting its edges land between pixels there. So each size the game uses gets a strike
of its own (EBLC/EBDT), every cell a whole block of pixels; FreeType takes the strike
whenever the size asked for is exactly one of them (SDL_ttf asks for point size = ppem).
The outlines (glyf) draw the same design on the 16-point grid, for any other size.
"""
import sys
import tempfile
from xml.sax.saxutils import quoteattr

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1024
OUTLINE_SIZE = 16  # the strike whose grid the outlines follow
GLYPH_COLUMNS, GLYPH_ROWS = 3, 5


def read_table(path):
    """The cell sizes {point size: (columns, rows)} and the glyphs, in table order:
    [(character or None for .notdef, glyph name, rows of '#' and '.')]."""
    cells, glyphs = {}, []
    current = None
    with open(path, encoding="ascii") as table:
        for number, line in enumerate(table, 1):
            words = line.split()
            # Comments start with "# "; glyph rows are '#' and '.' alone.
            if not words or words[0] == "#":
                continue
            if words[0] == "cell":
                size, columns, rows = map(int, words[1:4])
                if columns < 2 or columns % 2 or rows < 3:
                    sys.exit(f"{path}:{number}: a cell must be an even 2+ columns by 3+ rows")
                cells[size] = (columns, rows)
            elif words[0] == "glyph":
                char = {"notdef": None, "space": " "}.get(words[1], words[1])
                current = (char, words[2], [])
                glyphs.append(current)
            elif current is not None and set(words[0]) <= set("#."):
                if len(words[0]) != GLYPH_COLUMNS:
                    sys.exit(f"{path}:{number}: a glyph row is {GLYPH_COLUMNS} cells wide")
                current[2].append(words[0])
            else:
                sys.exit(f"{path}:{number}: cannot read {line!r}")
    for char, name, rows in glyphs:
        if len(rows) != GLYPH_ROWS:
            sys.exit(f"{path}: glyph {name} has {len(rows)} rows, not {GLYPH_ROWS}")
    if OUTLINE_SIZE not in cells:
        sys.exit(f"{path}: no cell size for {OUTLINE_SIZE} points")
    return cells, glyphs


def outline(rows, pen):
    """The ink as one rectangle per run of cells in a row, on the outline grid."""
    columns, cell_rows = CELLS[OUTLINE_SIZE]
    unit = UNITS_PER_EM // OUTLINE_SIZE  # font units a pixel at OUTLINE_SIZE
    width, height = columns * unit, cell_rows * unit
    left = width // 2
    for r, row in enumerate(rows):
        top = (GLYPH_ROWS - r) * height
        c = 0
        while c < len(row):
            if row[c] != "#":
                c += 1
                continue
            end = c
            while end < len(row) and row[end] == "#":
                end += 1
            x0, x1 = left + c * width, left + end * width
            # Clockwise, as TrueType fills.
            pen.moveTo((x0, top - height))
            pen.lineTo((x0, top))
            pen.lineTo((x1, top))
            pen.lineTo((x1, top - height))
            pen.closePath()
            c = end


def strike_xml(index, size, glyph_order, glyphs):
    """One strike of the EBLC and EBDT tables, as fontTools reads them from XML."""
    columns, rows = CELLS[size]
    width, height = GLYPH_COLUMNS * columns, GLYPH_ROWS * rows
    advance, bearing = (GLYPH_COLUMNS + 1) * columns, columns // 2
    line = (f'<ascender value="{size}"/><descender value="0"/>'
            f'<widthMax value="{advance}"/><caretSlopeNumerator value="0"/>'
            f'<caretSlopeDenominator value="0"/><caretOffset value="0"/>'
            f'<minOriginSB value="{bearing}"/><minAdvanceSB value="{bearing}"/>'
            f'<maxBeforeBL value="{height}"/><minAfterBL value="0"/>'
            f'<pad1 value="0"/><pad2 value="0"/>')
    locations = "".join(f"<glyphLoc name={quoteattr(name)}/>" for name in glyph_order)
    eblc = (f'<strike index="{index}"><bitmapSizeTable>'
            f'<sbitLineMetrics direction="hori">{line}</sbitLineMetrics>'
            f'<sbitLineMetrics direction="vert">{line}</sbitLineMetrics>'
            f'<colorRef value="0"/><startGlyphIndex value="0"/>'
            f'<endGlyphIndex value="{len(glyph_order) - 1}"/>'
            f'<ppemX value="{size}"/><ppemY value="{size}"/>'
            f'<bitDepth value="1"/><flags value="1"/></bitmapSizeTable>'
            f'<eblc_index_sub_table_1 imageFormat="1" firstGlyphIndex="0" '
            f'lastGlyphIndex="{len(glyph_order) - 1}">{locations}</eblc_index_sub_table_1>'
            f'</strike>')
    pictures = []
    for char, name, cell_rows in glyphs:
        data = bytearray()
        for cell_row in cell_rows:
            bits = "".join(("1" if ink == "#" else "0") * columns for ink in cell_row)
            bits += "0" * (-len(bits) % 8)
            row = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
            data += row * rows
        pictures.append(
            f"<ebdt_bitmap_format_1 name={quoteattr(name)}><SmallGlyphMetrics>"
            f'<height value="{height}"/><width value="{width}"/>'
            f'<BearingX value="{bearing}"/><BearingY value="{height}"/>'
            f'<Advance value="{advance}"/></SmallGlyphMetrics>'
            f"<rawimagedata>{data.hex()}</rawimagedata></ebdt_bitmap_format_1>")
    ebdt = f'<strikedata index="{index}">{"".join(pictures)}</strikedata>'
    return eblc, ebdt


def main():
    global CELLS
    if len(sys.argv) != 3:
        sys.exit("usage: make_font.py glyphs.txt out.ttf")
    CELLS, glyphs = read_table(sys.argv[1])
    if glyphs[0][0] is not None:
        sys.exit("the table's first glyph must be notdef")
    glyph_order = [name for _, name, _ in glyphs]
    columns = CELLS[OUTLINE_SIZE][0]
    unit = UNITS_PER_EM // OUTLINE_SIZE
    advance = (GLYPH_COLUMNS + 1) * columns * unit

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap({ord(char): name for char, name, _ in glyphs if char is not None})
    drawn = {}
    for _, name, rows in glyphs:
        pen = TTGlyphPen(None)
        outline(rows, pen)
        drawn[name] = pen.glyph()
    builder.setupGlyf(drawn)
    builder.setupHorizontalMetrics(
        {name: (advance, drawn[name].xMin if drawn[name].numberOfContours else 0)
         for name in glyph_order})
    # The ascent is the point size and nothing hangs below the baseline: SDL_ttf's text
    # is then as tall as the point size plus its baseline row, the ink centred in it.
    builder.setupHorizontalHeader(ascent=UNITS_PER_EM, descent=0)
    builder.setupNameTable({"familyName": "Vorlix", "styleName": "Bold",
                            "psName": "Vorlix-Bold", "version": "Version 1.0",
                            "copyright": "Copyright the Vorlix developers; the game's licence"})
    # Embedding unrestricted (fsType 0): the font is under the game's own free licence.
    builder.setupOS2(sTypoAscender=UNITS_PER_EM, sTypoDescender=0, sTypoLineGap=0,
                     usWinAscent=UNITS_PER_EM, usWinDescent=0, usWeightClass=700, fsType=0,
                     fsSelection=0x20)
    builder.setupPost()
    # The same bytes from every build: a fixed date, not the build's.
    builder.updateHead(macStyle=1, created=0, modified=0)
    builder.font.recalcTimestamp = False

    sizes = sorted(CELLS)
    parts = [strike_xml(i, size, glyph_order, glyphs) for i, size in enumerate(sizes)]
    xml = ('<?xml version="1.0" encoding="UTF-8"?><ttFont>'
           '<EBLC><header version="2.0"/>' + "".join(p[0] for p in parts) + "</EBLC>"
           '<EBDT><header version="2.0"/>' + "".join(p[1] for p in parts) + "</EBDT>"
           "</ttFont>")
    with tempfile.NamedTemporaryFile("w", suffix=".ttx", encoding="utf-8") as ttx:
        ttx.write(xml)
        ttx.flush()
        builder.font.importXML(ttx.name)
    builder.save(sys.argv[2])


if __name__ == "__main__":
    main()
