#include "vcl/Graphics.h"

#include <QFont>
#include <cstdlib>

QFont TFont::to_qfont() const {
    QFont font(static_cast<QString>(Name));
    font.setPixelSize(std::abs(Height));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    return font;
}
