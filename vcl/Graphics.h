#pragma once

#include "vcl/Classes.h"

class QFont;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A font as the layout gives it. Height < 0 is the character height in pixels at 96 dpi,
// as the designer writes it (-11 is 8 points); Height > 0 is the whole cell's height.
class TFont : public TPersistent {
public:
    UnicodeString Name = u"Tahoma";
    int Height = -11;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // Families not installed fall back as the platform chooses.
    QFont to_qfont() const;
};
