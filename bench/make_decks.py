#!/usr/bin/env python3
"""Writes the benchmark's input decks: make_decks.py OUTDIR

  pictures/deckNN.pptx  20 decks, each five stored (incompressible) 2 MB pictures
  text/deckNNN.pptx     200 decks of three text-only slides
  long.pptx             one deck of 500 text slides
  long-other.pptx       another deck of 500 text slides, with texts of its own
  long10k.pptx          one deck of 10,000 text slides
  template/deckNNNN.pptx 5,000 one-slide decks as office suites save them: each carries its
                        own master with full text styles, two layouts and a theme (the same
                        template in all), where the decks above carry a bare one
  distinct/deckNNNN.pptx 5,000 such decks, each template its own: the theme named after its deck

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


# A template as office suites write one: the parts are a few kilobytes each, as in a deck saved
# from a blank presentation, so that a merge pays for reading and comparing them.
SCRIPTS = ("Jpan", "Hang", "Hans", "Hant", "Arab", "Hebr", "Thai", "Ethi", "Beng", "Gujr", "Khmr",
           "Knda", "Guru", "Cans", "Cher", "Yiii", "Tibt", "Thaa", "Deva", "Telu", "Taml", "Syrc",
           "Orya", "Mlym", "Laoo", "Sinh", "Mong", "Viet", "Uigh", "Geor")


def font_group(tag, latin):
    fonts = "".join('<a:font script="%s" typeface="Font %s"/>' % (s, s) for s in SCRIPTS)
    return '<a:%s><a:latin typeface="%s"/><a:ea typeface=""/><a:cs typeface=""/>%s</a:%s>' % (
        tag, latin, fonts, tag)


def gradient(mods):
    stops = "".join('<a:gs pos="%d"><a:schemeClr val="phClr"><a:tint val="%d"/><a:satMod val="%d"/>'
                    '</a:schemeClr></a:gs>' % (pos, tint, sat) for pos, tint, sat in mods)
    return '<a:gradFill rotWithShape="1"><a:gsLst>%s</a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>' % stops


def theme_xml(name="Office Theme"):
    colours = "".join('<a:%s><a:srgbClr val="%06X"/></a:%s>' % (n, 0x101010 * (i + 1), n) for i, n in enumerate(
        ("dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink")))
    fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>' + gradient(
        [(0, 50000, 300000), (35000, 37000, 300000), (100000, 15000, 350000)]) * 2
    lines = "".join('<a:ln w="%d" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/>'
                    '</a:solidFill><a:prstDash val="solid"/><a:miter lim="800000"/></a:ln>' % w
                    for w in (6350, 12700, 19050))
    effect = ('<a:effectStyle><a:effectLst><a:outerShdw blurRad="57150" dist="19050" dir="5400000" algn="ctr" '
              'rotWithShape="0"><a:srgbClr val="000000"><a:alpha val="63000"/></a:srgbClr></a:outerShdw>'
              '</a:effectLst></a:effectStyle>')
    return DECL + ('<a:theme %s name="%s"><a:themeElements><a:clrScheme name="Office">'
                   '<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" '
                   'lastClr="FFFFFF"/></a:lt1>%s</a:clrScheme><a:fontScheme name="Office">%s%s</a:fontScheme>'
                   '<a:fmtScheme name="Office"><a:fillStyleLst>%s</a:fillStyleLst><a:lnStyleLst>%s</a:lnStyleLst>'
                   '<a:effectStyleLst>%s</a:effectStyleLst><a:bgFillStyleLst>%s</a:bgFillStyleLst></a:fmtScheme>'
                   '</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>') % (
        NS, name, colours, font_group("majorFont", "Calibri Light"), font_group("minorFont", "Calibri"), fill, lines,
        effect * 3, fill)


def placeholder(k, name, ph, x, y, cx, cy, text=""):
    body = '<a:p><a:r><a:rPr lang="en-US"/><a:t>%s</a:t></a:r></a:p>' % text if text else '<a:p><a:endParaRPr lang="en-US"/></a:p>'
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="%s"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr>%s'
            '</p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr vert="horz" lIns="91440" '
            'tIns="45720" rIns="91440" bIns="45720" rtlCol="0" anchor="ctr"><a:normAutofit/></a:bodyPr><a:lstStyle/>'
            '%s</p:txBody></p:sp>') % (k, name, ph, x, y, cx, cy, body)


def level_styles(size):
    return "".join('<a:lvl%dpPr marL="%d" indent="-228600" algn="l" defTabSz="914400" rtl="0" eaLnBrk="1" '
                   'latinLnBrk="0" hangingPunct="1"><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef>'
                   '<a:spcPts val="500"/></a:spcBef><a:buFont typeface="Arial"/><a:buChar char="&#8226;"/>'
                   '<a:defRPr sz="%d" kern="1200"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>'
                   '<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/><a:cs typeface="+mn-cs"/></a:defRPr>'
                   '</a:lvl%dpPr>' % (n, 228600 * n, size - 200 * n, n) for n in range(1, 10))


FOOTERS = (placeholder(4, "Date", '<p:ph type="dt" sz="half" idx="10"/>', 838200, 6356350, 2743200, 365125) +
           placeholder(5, "Footer", '<p:ph type="ftr" sz="quarter" idx="11"/>', 4038600, 6356350, 4114800, 365125) +
           placeholder(6, "Slide Number", '<p:ph type="sldNum" sz="quarter" idx="12"/>', 8610600, 6356350, 2743200,
                       365125))


def master_xml():
    shapes = (placeholder(2, "Title", '<p:ph type="title"/>', 838200, 365125, 10515600, 1325563) +
              placeholder(3, "Text", '<p:ph type="body" idx="1"/>', 838200, 1825625, 10515600, 4351338) + FOOTERS)
    return DECL + ('<p:sldMaster %s><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>'
                   '<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>'
                   '<a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/>'
                   '</a:xfrm></p:grpSpPr>%s</p:spTree></p:cSld>%s<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" '
                   'r:id="rId1"/><p:sldLayoutId id="2147483650" r:id="rId2"/></p:sldLayoutIdLst><p:txStyles>'
                   '<p:titleStyle>%s</p:titleStyle><p:bodyStyle>%s</p:bodyStyle><p:otherStyle><a:defPPr>'
                   '<a:defRPr lang="en-US"/></a:defPPr>%s</p:otherStyle></p:txStyles></p:sldMaster>') % (
        NS, shapes, CLRMAP, level_styles(4400)[:level_styles(4400).index("</a:lvl1pPr>") + 12], level_styles(2800),
        level_styles(1800))


def layout_xml(kind, name, shapes):
    return DECL + ('<p:sldLayout %s type="%s" preserve="1"><p:cSld name="%s"><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" '
                   'name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext '
                   'cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>%s</p:spTree>'
                   '</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>') % (
        NS, kind, name, shapes + FOOTERS)


TEMPLATE = None


def template_parts():
    global TEMPLATE
    if TEMPLATE is None:
        TEMPLATE = (theme_xml(), master_xml(),
                    layout_xml("title", "Title Slide",
                               placeholder(2, "Title", '<p:ph type="ctrTitle"/>', 1524000, 1122363, 9144000,
                                           2387600) +
                               placeholder(3, "Subtitle", '<p:ph type="subTitle" idx="1"/>', 1524000, 3602038,
                                           9144000, 1655762)),
                    layout_xml("obj", "Title and Content",
                               placeholder(2, "Title", '<p:ph type="title"/>', 838200, 365125, 10515600, 1325563) +
                               placeholder(3, "Content", '<p:ph idx="1"/>', 838200, 1825625, 10515600, 4351338)))
    return TEMPLATE


def write_template_deck(path, title, text, theme_name=None):
    """One slide on the second layout of a template deck; with theme_name, on a template of its own."""
    theme, master, title_layout, content_layout = template_parts()
    if theme_name:
        theme = theme_xml(theme_name)
    over = []
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        def put(name, data, ct=None):
            z.writestr(zipfile.ZipInfo(name), data, compress_type=zipfile.ZIP_DEFLATED)
            if ct:
                over.append('<Override PartName="/%s" ContentType="%s"/>' % (name, ct))
        put("ppt/theme/theme1.xml", theme, "application/vnd.openxmlformats-officedocument.theme+xml")
        put("ppt/slideMasters/slideMaster1.xml", master, PML + "slideMaster+xml")
        put("ppt/slideMasters/_rels/slideMaster1.xml.rels",
            rels([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
                  ("rId2", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId3", "theme", "../theme/theme1.xml")]))
        for n, layout in enumerate((title_layout, content_layout), 1):
            put("ppt/slideLayouts/slideLayout%d.xml" % n, layout, PML + "slideLayout+xml")
            put("ppt/slideLayouts/_rels/slideLayout%d.xml.rels" % n,
                rels([("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]))
        slide = (placeholder(2, "Title 1", '<p:ph type="title"/>', 838200, 365125, 10515600, 1325563, title) +
                 placeholder(3, "Content 2", '<p:ph idx="1"/>', 838200, 1825625, 10515600, 4351338, text))
        put("ppt/slides/slide1.xml", DECL + '<p:sld %s>%s<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>' % (
            NS, TREE % slide), PML + "slide+xml")
        put("ppt/slides/_rels/slide1.xml.rels", rels([("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml")]))
        put("ppt/presentation.xml", DECL + '<p:presentation %s saveSubsetFonts="1"><p:sldMasterIdLst><p:sldMasterId '
            'id="2147483648" r:id="rId1"/></p:sldMasterIdLst><p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst>'
            '<p:sldSz cx="12192000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/><p:defaultTextStyle>%s'
            '</p:defaultTextStyle></p:presentation>' % (NS, level_styles(1800)), PML + "presentation.main+xml")
        put("ppt/_rels/presentation.xml.rels",
            rels([("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), ("rId2", "slide", "slides/slide1.xml"),
                  ("rId3", "theme", "theme/theme1.xml")]))
        put("docProps/app.xml", DECL + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/'
            '2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
            '<Application>Bench</Application><Slides>1</Slides><Notes>0</Notes><HiddenSlides>0</HiddenSlides>'
            '</Properties>', "application/vnd.openxmlformats-officedocument.extended-properties+xml")
        put("_rels/.rels", rels([("rId1", "officeDocument", "ppt/presentation.xml"),
                                 ("rId2", "extended-properties", "docProps/app.xml")]))
        put("[Content_Types].xml", DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>%s</Types>' % "".join(over))


def main():
    out = sys.argv[1]
    for sub in ("pictures", "text", "template", "distinct"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    for d in range(20):
        write_deck(os.path.join(out, "pictures", "deck%02d.pptx" % d),
                   [("Deck %d slide %d" % (d, s), [b"\x89PNG\r\n\x1a\n" + os.urandom(2 << 20)]) for s in range(5)])
    for d in range(200):
        write_deck(os.path.join(out, "text", "deck%03d.pptx" % d),
                   [("Deck %d slide %d" % (d, s), []) for s in range(3)])
    write_deck(os.path.join(out, "long.pptx"), [("Slide %d" % s, []) for s in range(500)])
    write_deck(os.path.join(out, "long-other.pptx"), [("Other slide %d" % s, []) for s in range(500)])
    write_deck(os.path.join(out, "long10k.pptx"), [("Slide %d" % s, []) for s in range(10000)])
    for d in range(5000):
        write_template_deck(os.path.join(out, "template", "deck%04d.pptx" % d), "Deck %d" % d, "Text of deck %d" % d)
        write_template_deck(os.path.join(out, "distinct", "deck%04d.pptx" % d), "Deck %d" % d, "Text of deck %d" % d,
                            "Theme of deck %d" % d)


if __name__ == "__main__":
    main()
