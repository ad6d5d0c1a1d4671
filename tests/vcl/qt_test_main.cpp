// Runs the tests inside a real Qt application. A message box that a test did not
// capture fails that test instead of waiting for a click that never comes.
#include <QApplication>
#include <gtest/gtest.h>

#include "vcl/Dialogs.h"
#include "vcl/message_box.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hapchigi::vcl::set_message_box_handler([](const hapchigi::vcl::MessageBox& box) {
        ADD_FAILURE() << "unexpected message box: " << box.text;
        return box.default_answer;
    });
    hapchigi::vcl::set_file_dialog_handler(
        [](const hapchigi::vcl::FileDialog& dialog) -> std::optional<std::vector<UnicodeString>> {
            ADD_FAILURE() << "unexpected file dialog: " << dialog.title;
            return std::nullopt;
        });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
