#pragma once

#include "vcl/System.h"

// Base of every error the toolkit and the program raise; what the error display shows
// is Message.
class Exception : public TObject {
public:
    explicit Exception(UnicodeString message) : Message(std::move(message)) {}
    Exception(const Exception& other) : TObject(), Message(other.Message) {}

    UnicodeString Message;
};

// The extension of a file name: from the last full stop after the last path delimiter,
// the full stop included; empty when there is none.
UnicodeString ExtractFileExt(const UnicodeString& file_name);
// Upper-cases by the rules of the user's locale, not just ASCII.
UnicodeString AnsiUpperCase(const UnicodeString& text);
UnicodeString IntToStr(int value);
// Whether a file (not a folder) stands at the path, a link followed.
bool FileExists(const UnicodeString& FileName);
// The full path of a file name given relative to the current folder.
UnicodeString ExpandFileName(const UnicodeString& FileName);
