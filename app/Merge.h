#pragma once

#include "vcl/Classes.h"

class TMerge : public TObject {
public:
    // Returns false when the merge did not start (the output would overwrite one of the
    // inputs, or the presentation server could not be started); the user has then been
    // told, and nothing was written.
    // Also false when the user cancelled the merge; the previous output is then back.
    bool pptmerge(TStringList* MyList, UnicodeString Result);
};
