#pragma once
// What a reader of a window needs of its texts: each visible text whole in the room its widget
// gives it, drawn in a colour that stands out from what is behind it, and, in Chinese, no English
// text left where the translation has its Chinese twin. The checks walk a window's labels,
// buttons, check boxes, radio buttons, group-box titles, combo boxes, line edits, header
// sections and visible list and tree cells (and the items of a menu), measure each text in the
// widget's own font and read the colours from the window as it is drawn.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QMenu;
class QWidget;

namespace gallery {

enum class FailureKind { Cut, Elided, Contrast, English, Missing };

struct Failure {
    FailureKind kind = FailureKind::Cut;
    QString window;   // the window's name in the walk
    QString widget;   // class, object name and the path to it
    QString text;
    int width = 0;    // Cut: the text's width and its room
    int room = 0;
    QColor ink;       // Contrast: the two colours and their ratio
    QColor ground;
    double ratio = 0;
    double needed = 0;
};

// One line for the log: window, widget, text and what is wrong.
QString Describe(const Failure& f);

// The contrast ratio of two colours (1 for the same colour, 21 for black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The English texts that have a Chinese twin: source text -> translation, read from the
// translation files (messages without a finished translation, and those whose translation
// reads as the source, are left out).
class Twins {
public:
    static Twins Load(const QStringList& tsFiles);
    void Add(const QString& english, const QString& chinese);
    // The Chinese twin of a shown text (its mnemonic marks ignored), or a null string.
    QString ChineseOf(const QString& shown) const;
    int size() const { return static_cast<int>(map_.size()); }

private:
    QHash<QString, QString> map_;
};

// Every .ts file under the folders.
QStringList TranslationFiles(const QStringList& folders);

struct CheckOptions {
    const Twins* twins = nullptr;  // set when the window is shown in Chinese
};

// The texts of `window` and its visible children. The window is drawn once (its rendered
// pixels give the colours); pass that picture in `rendered` to keep it.
std::vector<Failure> CheckWindow(QWidget* window, const QString& name, const CheckOptions& options,
                                 QImage* rendered = nullptr);

// The items of a menu as it pops up: texts whole, visible, sub-menu arrows visible.
std::vector<Failure> CheckMenu(QMenu* menu, const QString& name, const CheckOptions& options,
                               QImage* rendered = nullptr);

// The contrast of the ink in `area` of a picture against its ground: the ground is the
// colour most pixels have, the ink the pixel that stands out most, or `expectedInk` when
// pixels of about that colour are drawn there.
struct AreaColours {
    QColor ink;
    QColor ground;
    double ratio = 0;
};
AreaColours ReadAreaColours(const QImage& image, const QRect& area, const QColor& expectedInk);

} // namespace gallery
