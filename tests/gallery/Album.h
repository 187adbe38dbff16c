#pragma once
// The gallery's pictures: every window the walk checks is kept as a PNG, with a one-page HTML
// index of them all, in the folder named by OVELTA_GALLERY_DIR (`make gallery` sets it to the
// build folder's gallery/); without it nothing is written. The checks' failures are printed one
// a line, each once, whichever window showed it first.
#include "gallery/TextChecks.h"

#include <QImage>
#include <QString>

#include <set>
#include <vector>

namespace gallery {

// The folder of the pictures, or an empty text when none are written.
QString AlbumFolder();

class Album {
public:
    // `chapter`: program, language and look, e.g. "Ovelta, English, Fashion Black".
    explicit Album(const QString& chapter);

    // Checks a window (or a menu: CheckMenu), keeps its picture, collects its failures.
    void Window(QWidget* window, const QString& name);
    void Menu(QMenu* menu, const QString& name);

    // A window its opener could not bring on screen: a failure of its own.
    void Missing(const QString& name);

    int WindowCount() const { return windows_; }
    const QString& Chapter() const { return chapter_; }
    // The failures not listed as the windows' own (see the test's table), each once.
    const std::vector<Failure>& Failures() const { return failures_; }
    // Every failure as its line.
    QString Report() const;

    CheckOptions options;

    // A text a window cuts, draws faint or keeps English on purpose: window (start of its
    // name), text, the check it fails, why.
    struct Known {
        const char* window;
        const char* text;
        FailureKind kind;
        const char* reason;
    };
    std::vector<Known> known;

private:
    void Keep(const QImage& image, const QString& name, std::vector<Failure> found);

    QString chapter_;
    int windows_ = 0;
    std::vector<Failure> failures_;
    std::set<QString> seen_;
};

} // namespace gallery
