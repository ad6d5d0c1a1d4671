#!/usr/bin/env python3
"""Writes the benchmark's input decks: make_decks.py OUTDIR

  pictures/deckNN.pptx  20 decks, each five stored (incompressible) 2 MB pictures
  text/deckNNN.pptx     200 decks of three text-only slides
  long.pptx             one deck of 500 text slides
  long10k.pptx          one deck of 10,000 text slides

Each deck carries docProps/app.xml, as office suites write it, so that a merge pays for
keeping its slide counts and titles.
"""
import os
import sys
import zipfile

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
PML = "application/vnd.openxmlformats-officedocument.presentationml."
TREE = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        '<p:grpSpPr/>%s</p:spTree></p:cSld>')
CLRMAP = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
          'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
          'folHlink="folHlink"/>')


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (i, RT, t, g) for i, t, g in items)
    return DECL + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % body


def text_shape(text):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr/>'
            '<p:txBody><a:bodyPr/><a:p><a:r><a:t>%s</a:t></a:r></a:p></p:txBody></p:sp>' % text)


def picture_shape(k, rid):
    return ('<p:pic><p:nvPicPr><p:cNvPr id="%d" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>'
            '<p:blipFill><a:blip r:embed="%s"/></p:blipFill><p:spPr/></p:pic>' % (10 + k, rid))


def write_deck(path, slides):
    """slides: list of (text, [picture bytes])."""
    over = []
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        def put(name, data, ct=None, stored=False):
            z.writestr(zipfile.ZipInfo(name) if not stored else zipfile.ZipInfo(name), data,
                       compress_type=zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
            if ct:
                over.append('<Override PartName="/%s" ContentType="%s"/>' % (name, ct))
        put("ppt/theme/theme1.xml", DECL + '<a:theme %s name="Bench"><a:themeElements/></a:theme>' % NS,
            "application/vnd.openxmlformats-officedocument.theme+xml")
        put("ppt/slideMasters/slideMaster1.xml", DECL + '<p:sldMaster %s>%s%s<p:sldLayoutIdLst><p:sldLayoutId '
            'id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>' % (NS, TREE % "", CLRMAP),
            PML + "slideMaster+xml")
        put("ppt/slideMasters/_rels/slideMaster1.xml.rels",
            rels([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "theme", "../theme/theme1.xml")]))
        put("ppt/slideLayouts/slideLayout1.xml", DECL + '<p:sldLayout %s>%s</p:sldLayout>' % (NS, TREE % ""),
            PML + "slideLayout+xml")
        put("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
            rels([("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]))
        prels = [("rId1", "slideMaster", "slideMasters/slideMaster1.xml")]
        ids = ""
        media = 0
        for n, (text, pictures) in enumerate(slides, 1):
            srels = [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")]
            shapes = text_shape(text)
            for k, data in enumerate(pictures):
                media += 1
                put("ppt/media/image%d.png" % media, data, stored=True)
                srels.append(("rId%d" % (k + 2), "image", "../media/image%d.png" % media))
                shapes += picture_shape(k, "rId%d" % (k + 2))
            put("ppt/slides/slide%d.xml" % n, DECL + '<p:sld %s>%s</p:sld>' % (NS, TREE % shapes), PML + "slide+xml")
            put("ppt/slides/_rels/slide%d.xml.rels" % n, rels(srels))
            prels.append(("rId%d" % (n + 10), "slide", "slides/slide%d.xml" % n))
            ids += '<p:sldId id="%d" r:id="rId%d"/>' % (255 + n, n + 10)
        put("ppt/presentation.xml", DECL + '<p:presentation %s><p:sldMasterIdLst><p:sldMasterId id="2147483648" '
            'r:id="rId1"/></p:sldMasterIdLst><p:sldIdLst>%s</p:sldIdLst><p:sldSz cx="12192000" cy="6858000"/>'
            '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>' % (NS, ids), PML + "presentation.main+xml")
        put("ppt/_rels/presentation.xml.rels", rels(prels))
        put("docProps/app.xml", DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/'
            '2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
            '<Application>Bench</Application><Slides>%d</Slides><Notes>0</Notes><HiddenSlides>0</HiddenSlides>'
            '</Properties>' % len(slides), "application/vnd.openxmlformats-officedocument.extended-properties+xml")
        put("_rels/.rels", rels([("rId1", "officeDocument", "ppt/presentation.xml"),
                                 ("rId2", "extended-properties", "docProps/app.xml")]))
        put("[Content_Types].xml", DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
            '%s</Types>' % "".join(over))


def main():
    out = sys.argv[1]
    for sub in ("pictures", "text"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    for d in range(20):
        write_deck(os.path.join(out, "pictures", "deck%02d.pptx" % d),
                   [("Deck %d slide %d" % (d, s), [b"\x89PNG\r\n\x1a\n" + os.urandom(2 << 20)]) for s in range(5)])
    for d in range(200):
        write_deck(os.path.join(out, "text", "deck%03d.pptx" % d),
                   [("Deck %d slide %d" % (d, s), []) for s in range(3)])
    write_deck(os.path.join(out, "long.pptx"), [("Slide %d" % s, []) for s in range(500)])
    write_deck(os.path.join(out, "long10k.pptx"), [("Slide %d" % s, []) for s in range(10000)])


if __name__ == "__main__":
    main()
