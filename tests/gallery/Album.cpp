/*
 * Gathers what the text checks find in each window or menu and, when a folder is set, saves each
 * window's grabbed image and rewrites an HTML index of every picture. Chapters() is one static
 * list for the whole run: each Album's constructor appends its chapter, and Keep files pictures
 * under the last chapter appended, so pictures go to the Album constructed most recently. Window
 * and Menu run the check, then Keep drops failures listed in known, keeps the rest once each by
 * widget, text and kind, and saves the image. Report turns the kept failures into lines in the
 * order they were first found.
 */
#include "gallery/Album.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QWidget>

#include <map>

namespace gallery {

namespace {

// One saved picture: its file name within the folder, the window's name, and how many of its
// failures were not in the known list.
struct Picture {
    QString file;
    QString name;
    int failures;
};
// Every chapter of this run, in order, and its pictures: the index shows them all.
std::vector<std::pair<QString, std::vector<Picture>>>& Chapters()
{
    // A function-local static, built on first use and kept for the whole run, so every rewrite of
    // the index lists every chapter made so far, even those without pictures.
    static std::vector<std::pair<QString, std::vector<Picture>>> chapters;
    return chapters;
}

// Each ASCII letter or digit is lowercased and anything else becomes '-', then runs of dashes
// shrink to one: "Ovelta, English" gives "ovelta-english".
QString Slug(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.isLetterOrNumber() && c.unicode() < 128 ? c.toLower() : QLatin1Char('-');
    while (out.contains(QLatin1String("--")))
        out.replace(QLatin1String("--"), QLatin1String("-"));
    return out;
}

void WriteIndex(const QString& folder)
{
    QFile f(folder + QStringLiteral("/index.html"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ovelta and Brivane: every "
                                  "window</title>\n<style>body{font-family:sans-serif}figure{display:inline-block;"
                                  "vertical-align:top;margin:8px}img{max-width:420px;border:1px solid #888}"
                                  ".bad{color:#b00000}</style></head><body>\n<h1>Every window</h1>\n");
    for (const auto& [chapter, pictures] : Chapters()) {
        html += QStringLiteral("<h2>%1</h2>\n").arg(chapter.toHtmlEscaped());
        for (const Picture& p : pictures) {
            html += QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2\"></a><figcaption>%2")
                        .arg(p.file.toHtmlEscaped(), p.name.toHtmlEscaped());
            if (p.failures)
                html += QStringLiteral(" <span class=\"bad\">(%1 failing texts)</span>").arg(p.failures);
            html += QStringLiteral("</figcaption></figure>\n");
        }
    }
    html += QStringLiteral("</body></html>\n");
    f.write(html.toUtf8());
}

} // namespace

QString AlbumFolder()
{
    return qEnvironmentVariable("OVELTA_GALLERY_DIR");
}

Album::Album(const QString& chapter) : chapter_(chapter)
{
    Chapters().emplace_back(chapter, std::vector<Picture>{});
}

void Album::Window(QWidget* window, const QString& name)
{
    QImage image;
    auto found = CheckWindow(window, name, options, &image);
    Keep(image, name, std::move(found));
}

void Album::Menu(QMenu* menu, const QString& name)
{
    QImage image;
    auto found = CheckMenu(menu, name, options, &image);
    Keep(image, name, std::move(found));
}

void Album::Keep(const QImage& image, const QString& name, std::vector<Failure> found)
{
    // Counts every window checked, whether or not a picture is kept.
    ++windows_;
    int failing = 0;
    for (Failure& f : found) {
        bool own = false;
        // A failure is the window's own when kind and text match exactly and the window's name
        // starts with the entry's window; it is left out of both the list and the picture's count.
        for (const Known& k : known)
            own = own || (f.kind == k.kind && f.window.startsWith(QString::fromUtf8(k.window)) &&
                          f.text == QString::fromUtf8(k.text));
        if (own)
            continue;
        ++failing;
        // The same widget's same fault in the next state of a window is told once.
        const QString key = f.widget + QLatin1Char('|') + f.text + QLatin1Char('|') + QString::number(int(f.kind));
        // The key leaves out the window's name, so a fault already seen in any window of this
        // Album still counts in the picture's caption but is not listed again.
        if (seen_.insert(key).second)
            failures_.push_back(std::move(f));
    }
    const QString folder = AlbumFolder();
    // With no folder or an empty grab the failures are still kept; only the picture and the index
    // are skipped.
    if (folder.isEmpty() || image.isNull())
        return;
    QDir().mkpath(folder);
    auto& pictures = Chapters().back().second;
    // The third picture of chapter "Ovelta, English" named "Main window" is
    // "ovelta-english-003-main-window.png"; the name's slug is cut to 60 characters.
    const QString file = QStringLiteral("%1-%2-%3.png")
                             .arg(Slug(chapter_))
                             .arg(pictures.size() + 1, 3, 10, QLatin1Char('0'))
                             .arg(Slug(name).left(60));
    image.save(folder + QLatin1Char('/') + file);
    pictures.push_back({file, name, failing});
    WriteIndex(folder);
}

void Album::Missing(const QString& name)
{
    // Not matched against known nor deduplicated: each call adds a line.
    Failure f;
    f.kind = FailureKind::Missing;
    f.window = name;
    failures_.push_back(f);
}

QString Album::Report() const
{
    QString out;
    for (const Failure& f : failures_)
        out += Describe(f) + QLatin1Char('\n');
    return out;
}

} // namespace gallery
