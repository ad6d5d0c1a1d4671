#include "vcl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QString>

UnicodeString ExtractFileExt(const UnicodeString& file_name) {
    const int at = file_name.LastDelimiter(u"./");
    if (at == 0 || file_name.c_str()[at - 1] != u'.')
        return {};
    return file_name.SubString(at, file_name.Length() - at + 1);
}

UnicodeString AnsiUpperCase(const UnicodeString& text) {
    return QLocale::system().toUpper(static_cast<QString>(text));
}

bool FileExists(const UnicodeString& FileName) {
    return QFileInfo(static_cast<QString>(FileName)).isFile();
}

UnicodeString ExpandFileName(const UnicodeString& FileName) {
    if (FileName.IsEmpty())
        return {};
    return QDir::cleanPath(QDir::current().absoluteFilePath(static_cast<QString>(FileName)));
}

UnicodeString IntToStr(int value) {
    return QString::number(value);
}
