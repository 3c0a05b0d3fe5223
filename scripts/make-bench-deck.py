#!/usr/bin/env python3
"""Writes a flat OpenDocument presentation for the exporter's benchmark.

  make-bench-deck.py SLIDES PICTURE_SIDE OUT.fodp [PHOTO.jpg...]

Every slide has a title, a few lines of text and an advance time; with a
PICTURE_SIDE above 0 each slide also carries a PNG picture of that many
pixels a side, of noise that does not compress (as photographs do not), so
that the deck has the size of a real one. Given photos (JPEG), three slides
of every four carry one of them instead, in turn, large as a photo on a
slide is.
"""
import base64
import random
import struct
import sys
import zlib


def png(side, seed):
    rng = random.Random(seed)
    rows = b"".join(b"\x00" + bytes(rng.getrandbits(8) for _ in range(side * 3)) for _ in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def main():
    slides, side, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    photos = [open(name, "rb").read() for name in sys.argv[4:]]
    pages = []
    for i in range(1, slides + 1):
        picture = ""
        if photos and i % 4 != 0:
            data = base64.b64encode(photos[(i - 1) % len(photos)]).decode()
            picture = ('<draw:frame svg:width="16cm" svg:height="12cm" svg:x="11cm" svg:y="3.25cm">'
                       '<draw:image><office:binary-data>%s</office:binary-data></draw:image>'
                       '</draw:frame>' % data)
        elif side > 0:
            data = base64.b64encode(png(side, i)).decode()
            picture = ('<draw:frame svg:width="12cm" svg:height="9cm" svg:x="14cm" svg:y="4cm">'
                       '<draw:image><office:binary-data>%s</office:binary-data></draw:image>'
                       '</draw:frame>' % data)
        lines = "".join('<text:p><text:span text:style-name="T2">Punkt %d.%d: Zahlen, Daten und '
                        'Fakten der Woche</text:span></text:p>' % (i, n) for n in range(1, 6))
        pages.append(
            '<draw:page draw:name="Folie%d" draw:style-name="dp1" draw:master-page-name="Default">'
            '<draw:frame draw:style-name="gr1" svg:width="24cm" svg:height="2.5cm" svg:x="2cm" '
            'svg:y="1cm"><draw:text-box><text:p><text:span text:style-name="T1">Folie %d von %d'
            '</text:span></text:p></draw:text-box></draw:frame>'
            '<draw:frame draw:style-name="gr1" svg:width="11cm" svg:height="9cm" svg:x="2cm" '
            'svg:y="4cm"><draw:text-box>%s</draw:text-box></draw:frame>%s</draw:page>'
            % (i, i, slides, lines, picture))
    with open(out, "w") as f:
        f.write('''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm"
   fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm"
   fo:page-height="15.75cm"/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties
   presentation:transition-type="automatic" presentation:duration="PT6S" draw:fill="solid"
   draw:fill-color="#dde8f4"/></style:style>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:stroke="none"
   draw:fill="none"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-size="36pt"
   fo:font-weight="bold" style:font-name="Carlito"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-size="18pt"
   style:font-name="Carlito"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body><office:presentation>
''' + "\n".join(pages) + '''
<presentation:settings presentation:endless="true"/>
 </office:presentation></office:body>
</office:document>
''')


if __name__ == "__main__":
    main()
