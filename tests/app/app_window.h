#pragma once

#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "test_environment.h"

// The program's window as the program makes it, shown on the offscreen screen, with a
// home folder of its own that has a desktop.
struct AppWindow {
    AppWindow() {
        home.make_folder("Desktop");
        form->AfterConstruction();
        form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form->widget())) << "the window was never shown";
    }

    UnicodeString default_output() const {
        return UnicodeString((home.home() / "Desktop").string()) + u"/합친파일.pptx";
    }

    std::vector<UnicodeString> entries() const {
        std::vector<UnicodeString> out;
        for (int i = 0; i < form->ListBox1->Items->Count; ++i)
            out.push_back(form->ListBox1->Items->Strings[i]);
        return out;
    }

    bool drop(const std::vector<std::string>& paths, QWidget* target = nullptr) const {
        QList<QUrl> urls;
        for (const auto& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        return drop_files_on(target ? target : form->ListBox1->client_widget(), urls);
    }

    TempHome home;
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>(nullptr);
};
