/*
 * Gives tests a private home and simulated drops. A TempHome swaps two environment variables for
 * the whole process, so it has to exist before the code under test looks them up, and the
 * lifetimes of two of them may nest but not overlap otherwise. The drop helpers need a
 * QApplication and send their events synchronously, so the outcome is known on return.
 */
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A home folder and a configuration folder of its own for one test; the process's
// HOME and XDG_CONFIG_HOME point there until it ends.
class TempHome {
public:
    TempHome() : saved_home_(get("HOME")), saved_config_(get("XDG_CONFIG_HOME")) {
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(config());
        setenv("HOME", home().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    }
    // Runs before folder_ is destroyed, so the variables stop pointing at the folder before
    // QTemporaryDir removes it.
    ~TempHome() {
        restore("HOME", saved_home_);
        restore("XDG_CONFIG_HOME", saved_config_);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::filesystem::path root() const { return folder_.path().toStdString(); }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path config() const { return root() / "config"; }

    std::filesystem::path make_folder(const std::filesystem::path& path) const {
        // A relative path lands under home, not under root: Desktop becomes root/home/Desktop.
        const auto full = path.is_absolute() ? path : home() / path;
        std::filesystem::create_directories(full);
        return full;
    }
    void write_user_dirs(const std::string& text) const {
        // Replaces earlier text; the temporary stream closes at the end of the statement, so the
        // text is written out before the method returns.
        std::ofstream(config() / "user-dirs.dirs") << text;
    }

private:
    static std::optional<std::string> get(const char* name) {
        const char* value = std::getenv(name);
        // An unset variable and one set to an empty string stay distinct, so restore can unset the
        // first and put back the second.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    QTemporaryDir folder_;
    std::optional<std::string> saved_home_;
    std::optional<std::string> saved_config_;
};

// Drops the data on the widget as a file manager's drag does: it enters, then drops.
// True when the drop was taken.
inline bool drop_on(QWidget* target, const QMimeData& data) {
    const QPoint at(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

inline bool drop_files_on(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return drop_on(target, data);
}
