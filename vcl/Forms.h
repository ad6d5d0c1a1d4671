#pragma once

#include <memory>

#include "vcl/Classes.h"

class QApplication;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Brings up the platform: the GUI application object (unless the process already
    // has one) and COM on this thread.
    void Initialize();
    // The error display: a modal box with an error icon, the message, and Title on top.
    void ShowException(const Exception* E);

    // Shown on every message box.
    UnicodeString Title = u"hapchigi";
    bool MainFormOnTaskBar = false;

private:
    std::unique_ptr<QApplication> own_app_;
};

extern TApplication* Application;
