#include "vcl/Forms.h"

#include <QApplication>

#include "vcl/message_box.h"

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
    if (QCoreApplication::instance())
        return;
    // Qt keeps references to both for the application's whole life.
    static int argc = 1;
    static char name[] = "hapchigi";
    static char* argv[] = {name, nullptr};
    own_app_ = std::make_unique<QApplication>(argc, argv);
}

void TApplication::ShowException(const Exception* E) {
    hapchigi::vcl::show_message_box(
        {Title, E ? E->Message : UnicodeString(), hapchigi::vcl::BoxIcon::error});
}

namespace {
TApplication application_instance;
}

TApplication* Application = &application_instance;
