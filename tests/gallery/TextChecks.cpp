/*
 * Finds the texts of a window or menu that are cut, too faint to read, or still English where a
 * Chinese translation exists, reading the colours from a grab of the window. CheckWindow grabs the
 * window, then walks its shown widgets depth-first; CheckWidget sends each to a checker for its
 * type, which works out the text's room as the widget's style lays it out and reports through the
 * Walk's Fit, FitHeight, Contrast and English, each appending a Failure. CheckMenu does the same
 * for each menu item and then for each sub-menu. Twins maps English texts to their Chinese
 * translations read from Qt .ts files; ReadAreaColours and ContrastRatio judge the colours.
 */
#include "TextChecks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace gallery {

namespace {

// The text as drawn: a single '&' marks the mnemonic and is not shown, "&&" shows one '&'.
QString WithoutMnemonic(const QString& text)
{
    // "Save && &Quit" becomes "Save & Quit"; a lone '&' at the end is dropped.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

double Luminance(const QColor& c)
{
    auto channel = [](double v) {
        v /= 255.0;
        // Each channel is linearised from sRGB, so white gives 1.0 and black 0; the weights favour
        // green.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

int Distance(QRgb a, QRgb b)
{
    // The sum of the three channel differences, from 0 to 765; alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Named from its top-level window down, the same whichever part of the window is checked.
QString WidgetName(const QWidget* w)
{
    // A QLabel named "port" inside a widget named "settings" is "settings/QLabel#port"; parents
    // without a name or with a "qt_" name, and the window itself, are left out.
    const QWidget* window = w->window();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    QStringList path;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(p->objectName());
    return path.isEmpty() ? name : path.join(QLatin1Char('/')) + QLatin1Char('/') + name;
}

// What the walk of one window collects.
class Walk {
public:
    // image_ is held by reference, so the image must outlive the Walk; the options are copied.
    Walk(QWidget* window, const QString& name, const CheckOptions& options, const QImage& image)
        : window_(window), name_(name), options_(options), image_(image)
    {
    }

    std::vector<Failure> failures;

    // A text drawn in `room` (widget coordinates) of `w` whose needed width is `width`.
    // `elides`: the widget draws a text too wide for its room with an ellipsis.
    void Fit(const QWidget* w, const QString& text, int width, int room, bool elides = false)
    {
        // Add's reference takes the width, then failures.back(), the same new entry, takes the
        // room; Elided or Cut follows whether the widget draws an ellipsis.
        if (width > room)
            Add(elides ? FailureKind::Elided : FailureKind::Cut, w, text).width = width, failures.back().room = room;
    }
    void FitHeight(const QWidget* w, const QString& text, int height, int room)
    {
        // The " (height)" suffix keeps a height cut apart from a width cut of the same text, both
        // in the report and in the Album's once-only key.
        if (height > room)
            Add(FailureKind::Cut, w, text + QStringLiteral(" (height)")).width = height, failures.back().room = room;
    }
    // The colours in `area` (coordinates of w) against the needed ratio.
    void Contrast(const QWidget* w, const QString& text, const QRect& area, const QColor& expectedInk, double needed = 4.5)
    {
        if (!w->isEnabled() || area.isEmpty())
            return;  // a control that is switched off may be drawn faint
        // The area is in w's coordinates and the image is the grab of the whole window, so it is
        // mapped to the window; what falls outside the grab is not read.
        const QRect inImage = QRect(w->mapTo(window_, area.topLeft()), area.size()).intersected(image_.rect());
        if (inImage.isEmpty())
            return;
        const AreaColours c = ReadAreaColours(image_, inImage, expectedInk);
        // 4.5 is the default for text; the arrow checks pass 3.0 with an invalid expected colour.
        if (c.ratio < needed) {
            Failure& f = Add(FailureKind::Contrast, w, text);
            f.ink = c.ink;
            f.ground = c.ground;
            f.ratio = c.ratio;
            f.needed = needed;
        }
    }
    void English(const QWidget* w, const QString& text)
    {
        // Never fires without twins, as on the English screens; ChineseOf returns a null text when
        // there is no translation.
        if (options_.twins && !options_.twins->ChineseOf(text).isNull())
            Add(FailureKind::English, w, text);
    }
    // All three checks of one single-line text.
    void Text(const QWidget* w, const QString& text, const QFontMetrics& fm, const QRect& room, Qt::Alignment align,
              const QColor& ink, int extra = 0, bool elides = false)
    {
        if (text.trimmed().isEmpty())
            return;  // nothing to read
        const int width = fm.horizontalAdvance(text) + extra;
        Fit(w, text, width, room.width(), elides);
        // Where the text is drawn, not its whole room: its width clamped to the room, placed by
        // the widget's alignment. A 40-pixel text centred in a 100-pixel room is read over pixels
        // 30 to 69.
        const QRect drawn = QStyle::alignedRect(w->layoutDirection(), align, QSize(std::min(width, room.width()), fm.height()),
                                                room)
                                .intersected(room);
        Contrast(w, text, drawn, ink);
        English(w, text);
    }

private:
    Failure& Add(FailureKind kind, const QWidget* w, const QString& text)
    {
        // The returned reference is good only until the next push onto failures.
        Failure f;
        f.kind = kind;
        f.window = name_;
        f.widget = WidgetName(w);
        f.text = text;
        failures.push_back(f);
        return failures.back();
    }

    QWidget* window_;
    QString name_;
    CheckOptions options_;
    const QImage& image_;
};

void CheckLabel(Walk& walk, QLabel* l)
{
    // Picture labels and empty ones have no text to read.
    if (!l->pixmap().isNull() || l->text().isEmpty())
        return;
    QString text = l->text();
    // Rich text is measured as its plain text, without its tags; a '&' is a mnemonic only when the
    // label has a buddy.
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    } else if (l->buddy()) {
        text = WithoutMnemonic(text);
    }
    if (text.trimmed().isEmpty())
        return;
    const QFontMetrics fm(l->font());
    // The label's margin comes off every side of its contents rectangle.
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QColor ink = l->palette().color(l->foregroundRole());
    if (l->wordWrap()) {
        // Measured as the label measures itself: without centring, whose halving rounds a
        // line a pixel taller than it is drawn.
        const int measure = int(l->alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap;
        // A height of 100000 leaves the wrap unbounded, so the rectangle has the height that all
        // the lines need.
        const QRect need = fm.boundingRect(room.x(), room.y(), room.width(), 100000, measure, text);
        walk.FitHeight(l, text, need.height(), room.height());
        // A single word wider than the label is cut even when wrapped.
        walk.Fit(l, text, need.width(), room.width());
        walk.Contrast(l, text, need.intersected(room), ink);
        walk.English(l, text);
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    walk.Fit(l, text, width, room.width());
    // The first line needs ascent plus descent and each further line adds the line spacing: three
    // lines at ascent 11, descent 3 and spacing 16 need 14 + 32 = 46.
    walk.FitHeight(l, text, fm.ascent() + fm.descent() + (static_cast<int>(lines.size()) - 1) * fm.lineSpacing(),
                   room.height());
    // boundingRect places the text in the room by the label's alignment; only the part inside the
    // room is read.
    const QRect drawn = fm.boundingRect(room, int(l->alignment()), text).intersected(room);
    walk.Contrast(l, text, drawn, ink);
    walk.English(l, text);
}

void CheckButton(Walk& walk, QAbstractButton* b)
{
    const QString text = WithoutMnemonic(b->text());
    if (text.isEmpty())
        return;
    const QFontMetrics fm(b->font());
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    // An icon adds its width and 4 pixels beside the text.
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    QStyle* style = b->style();
    // Check boxes and radio buttons use the style's contents rectangle, moved right past the icon.
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        const QRect room = style->subElementRect(qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxContents
                                                                             : QStyle::SE_RadioButtonContents,
                                                 &opt, b);
        walk.Text(b, text, fm, room.adjusted(icon, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                  b->palette().color(b->foregroundRole()));
        return;
    }
    if (auto* tool = qobject_cast<QToolButton*>(b)) {
        // An icon-only tool button shows no text; otherwise the room is its whole rectangle less 3
        // pixels a side, and the icon is added to the width unless the button shows text only.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        walk.Text(b, text, fm, b->rect().adjusted(3, 0, -3, 0), Qt::AlignCenter, b->palette().color(QPalette::ButtonText),
                  tool->toolButtonStyle() == Qt::ToolButtonTextOnly ? 0 : icon);
        return;
    }
    if (auto* push = qobject_cast<QPushButton*>(b)) {
        // The flat and menu features change the contents rectangle the style gives, so they are
        // set as the button paints with them.
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (push->menu())
            opt.features |= QStyleOptionButton::HasMenu;
    }
    QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    // The menu indicator's width comes off the right of the room.
    if (opt.features & QStyleOptionButton::HasMenu)
        room.setRight(room.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b));
    walk.Text(b, text, fm, room, Qt::AlignCenter, b->palette().color(QPalette::ButtonText), icon);
}

void CheckGroupBox(Walk& walk, QGroupBox* g)
{
    const QString text = WithoutMnemonic(g->title());
    if (text.isEmpty())
        return;
    // The option is filled as a group box fills it to paint itself, so the style puts the label
    // rectangle where the title is drawn.
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = Qt::Alignment(g->alignment());
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QFontMetrics fm(g->font());
    // Either the label rectangle or the text may be the wider; the room runs from the label's left
    // to the box's right edge, so only a title that runs past the box fails.
    const int width = std::max(label.width(), fm.horizontalAdvance(text));
    walk.Fit(g, text, width, g->width() - label.left());
    // The style hint gives an RGB colour as an int; 0 means none, and then the palette's window
    // text is expected.
    const int colour = g->style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &opt, g);
    walk.Contrast(g, text, label.intersected(g->rect()), colour ? QColor::fromRgba(QRgb(colour)) : g->palette().color(QPalette::WindowText));
    walk.English(g, text);
}

void CheckCombo(Walk& walk, QComboBox* c)
{
    if (c->isEditable())
        return;  // its line edit is checked as one
    const QString text = c->currentText();
    if (text.isEmpty())
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.currentText = text;
    opt.subControls = QStyle::SC_All;
    // The edit field is where the current text is drawn; an item icon and 4 pixels come off its
    // left.
    QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    if (!c->itemIcon(c->currentIndex()).isNull())
        room.setLeft(room.left() + c->iconSize().width() + 4);
    walk.Text(c, text, QFontMetrics(c->font()), room, Qt::AlignLeft | Qt::AlignVCenter,
              c->palette().color(QPalette::ButtonText));
}

void CheckLineEdit(Walk& walk, QLineEdit* e)
{
    // displayText, so a password field is measured by its mask characters.
    const QString text = e->displayText();
    if (text.isEmpty())
        return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    // The frame width and sunken state are set so the style's contents rectangle matches the
    // painted one; the text margins then come off it.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    room.adjust(2, 0, -2, 0);  // the line edit's own margin beside its text
    walk.Text(e, text, QFontMetrics(e->font()), room, e->alignment(), e->palette().color(QPalette::Text));
}

void CheckHeader(Walk& walk, QHeaderView* h)
{
    QAbstractItemModel* model = h->model();
    if (!model)
        return;
    const QRect visible = h->viewport()->rect();
    for (int i = 0; i < h->count(); ++i) {
        // Hidden and zero-width sections are never drawn.
        if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
            continue;
        const QString text = model->headerData(i, h->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // Sections sit in viewport coordinates; one wholly scrolled away is skipped.
        const int pos = h->sectionViewportPosition(i);
        const QRect section = h->orientation() == Qt::Horizontal ? QRect(pos, 0, h->sectionSize(i), h->height())
                                                                 : QRect(0, pos, h->width(), h->sectionSize(i));
        if (!section.intersects(visible))
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.rect = section;
        opt.section = i;
        opt.orientation = h->orientation();
        opt.text = text;
        opt.textAlignment = Qt::Alignment(model->headerData(i, h->orientation(), Qt::TextAlignmentRole).toInt());
        // A model that gives no alignment leaves the header's default.
        if (!opt.textAlignment)
            opt.textAlignment = h->defaultAlignment();
        // The icon and sort indicator go into the option so the style's label rectangle leaves
        // room for them; an icon also takes the small icon size and the header margin off the
        // left.
        opt.icon = qvariant_cast<QIcon>(model->headerData(i, h->orientation(), Qt::DecorationRole));
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
            opt.sortIndicator = h->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                              : QStyleOptionHeader::SortUp;
        QRect room = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
        if (!opt.icon.isNull())
            room.setLeft(room.left() + h->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, h) +
                         h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h));
        QFont font = h->font();
        const QVariant f = model->headerData(i, h->orientation(), Qt::FontRole);
        // A font or foreground brush from the model overrides the header's font and button text
        // colour.
        if (f.canConvert<QFont>())
            font = qvariant_cast<QFont>(f);
        const QVariant fg = model->headerData(i, h->orientation(), Qt::ForegroundRole);
        const QColor ink = fg.canConvert<QBrush>() && qvariant_cast<QBrush>(fg).style() != Qt::NoBrush
                               ? qvariant_cast<QBrush>(fg).color()
                               : h->palette().color(QPalette::ButtonText);
        // Measured against the part of the section in sight; its text sits where the whole
        // section puts it.
        const QFontMetrics fm(font);
        const int width = fm.horizontalAdvance(text);
        // Headers draw an ellipsis, so a title too wide counts as Elided.
        walk.Fit(h, text, width, room.intersected(visible).width(), true);
        const QRect drawn = QStyle::alignedRect(h->layoutDirection(), opt.textAlignment,
                                                QSize(std::min(width, room.width()), fm.height()), room);
        walk.Contrast(h, text, drawn.intersected(room).intersected(visible), ink);
        walk.English(h, text);
    }
}

// The view's own option for its items (as it paints them), and the delegate's for one index.
struct ViewAccess : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};

void CheckCell(Walk& walk, QAbstractItemView* v, const QModelIndex& index, const QRect& visible)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rect = v->visualRect(index);
    if (text.isEmpty() || rect.isEmpty() || !rect.intersects(visible))
        return;
    // Filled through the protected initViewItemOption, reached by a member pointer named through
    // ViewAccess, which is never made; it gives the decoration size and position.
    QStyleOptionViewItem opt;
    (v->*(&ViewAccess::initViewItemOption))(&opt);
    opt.rect = rect;
    // The text's own width in its font, beside its picture and check box, within the
    // item's margins (what the item delegates draw).
    QFont font = v->font();
    if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
        font = qvariant_cast<QFont>(f);
    QStyle* style = v->style();
    // Each part adds the focus frame margin plus 1 on both sides: a 60-pixel text with a margin of
    // 2 needs 66.
    int need = QFontMetrics(font).horizontalAdvance(text) + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid() && !decoration.isNull()) {
        // The picture's width is the option's decoration size, or the small icon size when that is
        // not set, with the same margins.
        const int picture = (opt.decorationSize.isValid() ? opt.decorationSize.width() : style->pixelMetric(QStyle::PM_SmallIconSize)) +
                            2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
        // Beside the text it adds its width; above or below it (icon lists) the wider one counts.
        const bool beside = opt.decorationPosition == QStyleOptionViewItem::Left ||
                            opt.decorationPosition == QStyleOptionViewItem::Right;
        need = beside ? need + picture : std::max(need, picture);
    }
    // Any check state, checked or not, means a check box is drawn, so its indicator width is
    // added.
    if (index.data(Qt::CheckStateRole).isValid())
        need += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, v) +
                2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    // A cell partly scrolled out of view counts only its visible width.
    const int room = std::min(rect.width(), rect.intersected(visible).width());
    QWidget* viewport = v->viewport();
    // The walk measures in the view's coordinates; cells sit in its viewport.
    const QPoint offset = viewport->mapTo(v, QPoint(0, 0));
    // Whether a cell too wide counts as Elided or Cut follows the view's elide mode.
    walk.Fit(v, text, need, room, v->textElideMode() != Qt::ElideNone);
    // Lists draw their cells' texts where they like (centred, after an icon): the colours are
    // read over the whole cell but its grid lines.
    const QRect area = rect.adjusted(1, 1, -1, -1);
    QColor ink = opt.palette.color(QPalette::Text);
    // Selected cells are expected in the highlighted text colour; a foreground brush from the
    // model overrides either.
    if (v->selectionModel() && v->selectionModel()->isSelected(index))
        ink = opt.palette.color(QPalette::HighlightedText);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>() && qvariant_cast<QBrush>(foreground).style() != Qt::NoBrush)
        ink = qvariant_cast<QBrush>(foreground).color();
    walk.Contrast(v, text, area.intersected(visible).translated(offset), ink);
    walk.English(v, text);

    // The expand arrow of an item with children.
    auto* tree = qobject_cast<QTreeView*>(v);
    // Only column 0 draws the arrow, and top-level items only when the root is decorated.
    if (tree && index.column() == 0 && v->model()->hasChildren(index) && tree->itemsExpandable() &&
        (tree->rootIsDecorated() || index.parent().isValid())) {
        // The arrow sits in the indentation-wide strip left of the cell; with no expected colour
        // the most contrasting pixel counts, against the 3.0 asked of graphics.
        const QRect branch(rect.left() - tree->indentation(), rect.top(), tree->indentation(), rect.height());
        walk.Contrast(v, text + QStringLiteral(" (expand arrow)"), branch.intersected(visible).translated(offset), QColor(), 3.0);
    }
}

void CheckCells(Walk& walk, QAbstractItemView* v)
{
    QAbstractItemModel* model = v->model();
    if (!model)
        return;
    const QRect visible = v->viewport()->rect();
    // Trees and tables give a column header whose hidden and zero-width columns are skipped; a
    // list shows only its model column, any other view column 0.
    QHeaderView* columns = nullptr;
    if (auto* t = qobject_cast<QTreeView*>(v))
        columns = t->header();
    else if (auto* t = qobject_cast<QTableView*>(v))
        columns = t->horizontalHeader();
    std::vector<int> visibleColumns;
    if (columns) {
        for (int c = 0; c < model->columnCount(v->rootIndex()); ++c)
            if (!columns->isSectionHidden(c) && columns->sectionSize(c) > 0)
                visibleColumns.push_back(c);
    } else {
        auto* list = qobject_cast<QListView*>(v);
        visibleColumns.push_back(list ? list->modelColumn() : 0);
    }
    if (visibleColumns.empty())
        return;
    if (auto* table = qobject_cast<QTableView*>(v)) {
        // rowAt gives -1 when no row is at the top, and the walk then starts at row 0; it stops at
        // the first row starting below the viewport.
        const int first = std::max(0, table->rowAt(0));
        for (int r = first; r < model->rowCount(v->rootIndex()); ++r) {
            if (table->isRowHidden(r))
                continue;
            if (table->rowViewportPosition(r) > visible.bottom())
                break;
            for (int c : visibleColumns)
                CheckCell(walk, v, model->index(r, c, v->rootIndex()), visible);
        }
        return;
    }
    // Trees and lists: row after row down the viewport.
    const QModelIndex top = v->indexAt(QPoint(visible.left() + 1, visible.top() + 1));
    auto* tree = qobject_cast<QTreeView*>(v);
    int y = visible.top();
    QModelIndex row = top;
    // The first row in sight, or the model's first row when none is found at the viewport's
    // top-left corner.
    if (!row.isValid() && model->rowCount(v->rootIndex()) > 0)
        row = model->index(0, 0, v->rootIndex());
    while (row.isValid() && y <= visible.bottom()) {
        const QRect rect = v->visualRect(row);
        if (rect.top() > visible.bottom())
            break;
        for (int c : visibleColumns)
            CheckCell(walk, v, row.sibling(row.row(), c), visible);
        // y becomes one past the bottom of the row just checked; the walk stops once it passes the
        // viewport.
        y = rect.bottom() + 1;
        if (tree) {
            // indexBelow follows expanded children in display order; a list steps to the next
            // sibling and ends past its last row.
            row = tree->indexBelow(row);
        } else {
            const QModelIndex next = row.sibling(row.row() + 1, row.column());
            row = next;
        }
    }
}

void CheckWidget(Walk& walk, QWidget* w)
{
    // The first matching type wins: QHeaderView is a QAbstractItemView, so it is tested first; an
    // editable combo box's line edit, a child widget of its own, reaches CheckLineEdit.
    if (auto* l = qobject_cast<QLabel*>(w))
        CheckLabel(walk, l);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        CheckButton(walk, b);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        CheckGroupBox(walk, g);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        CheckCombo(walk, c);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        CheckLineEdit(walk, e);
    else if (auto* h = qobject_cast<QHeaderView*>(w))
        CheckHeader(walk, h);
    else if (auto* v = qobject_cast<QAbstractItemView*>(w))
        CheckCells(walk, v);
}

// Shown, not wholly clipped away by the widgets it sits in, and not covered by a sibling
// above it (the stacked windows of a multiple-document area).
bool Shown(const QWidget* w)
{
    if (!w->isVisible())
        return false;
    QRect r = w->rect();
    // r is moved into each parent's coordinates and clipped to the parent, up to the window.
    for (const QWidget* p = w; !p->isWindow() && p->parentWidget(); p = p->parentWidget()) {
        r = r.translated(p->pos()).intersected(p->parentWidget()->rect());
        const QObjectList& siblings = p->parentWidget()->children();
        // Later children of a parent are painted above the earlier ones, so a visible sibling
        // after p whose geometry holds all of r hides it, such as a maximised sub-window over
        // another; when p is not found, indexOf gives -1 and no sibling is tested.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(p)) + 1; i >= 1 && i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible() && above->geometry().contains(r))
                return false;
        }
    }
    return !r.isEmpty();
}

// The walk over the widget and its shown children.
void WalkTree(Walk& walk, QWidget* w)
{
    // A hidden widget's children are skipped with it.
    if (!Shown(w))
        return;
    // A group box's title is its own; its children come after.
    CheckWidget(walk, w);
    // Child windows such as dialogs and popups are not walked here; they are checked as windows of
    // their own.
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            WalkTree(walk, cw);
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // From 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

AreaColours ReadAreaColours(const QImage& image, const QRect& area, const QColor& expectedInk)
{
    const QRect r = area.intersected(image.rect());
    AreaColours out;
    if (r.isEmpty())
        return out;
    // Alpha is forced opaque as each pixel is counted, so a pixel counts by its colour alone.
    std::unordered_map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // The ground is the colour of most pixels in the area.
    const QRgb ground = most->first;
    out.ground = QColor::fromRgb(ground);
    out.ink = out.ground;
    out.ratio = 1.0;
    // The pixels drawn on the ground; the expected colour when it is among them (and is not
    // itself about the ground's colour, where only the edges of its glyphs would match it).
    const QRgb expected = expectedInk.isValid() ? expectedInk.rgb() : 0;
    const bool expectedApart = expectedInk.isValid() && Distance(expected, ground) > 48;
    bool expectedDrawn = false;
    for (const auto& [rgb, n] : counts) {
        // Pixels within 24 of the ground are the soft edges of glyphs and are not ink.
        if (Distance(rgb, ground) <= 24)
            continue;
        if (expectedApart && Distance(rgb, expected) <= 48)
            expectedDrawn = true;
        const double ratio = ContrastRatio(QColor::fromRgb(rgb), out.ground);
        // The ink is the drawn colour that contrasts most with the ground; with nothing drawn, the
        // ground and a ratio of 1 stay.
        if (ratio > out.ratio) {
            out.ratio = ratio;
            out.ink = QColor::fromRgb(rgb);
        }
    }
    // When the expected colour is drawn it is judged, even if another pixel contrasts more: grey
    // #777777 on white gives about 4.48 and fails 4.5, though a black pixel beside it would give
    // 21.
    if (expectedDrawn) {
        out.ink = expectedInk;
        out.ratio = ContrastRatio(expectedInk, out.ground);
    }
    return out;
}

QString Describe(const Failure& f)
{
    QString what;
    switch (f.kind) {
    case FailureKind::Cut:
        what = QStringLiteral("cut: width %1 > room %2").arg(f.width).arg(f.room);
        break;
    case FailureKind::Elided:
        what = QStringLiteral("elided: width %1 > room %2").arg(f.width).arg(f.room);
        break;
    case FailureKind::Contrast:
        // The ratio is floored, not rounded, so 4.499 shows as 4.49 rather than a passing-looking
        // 4.50.
        what = QStringLiteral("invisible: %1 on %2, ratio %3 < %4")
                   .arg(f.ink.name(), f.ground.name())
                   .arg(std::floor(f.ratio * 100) / 100, 0, 'f', 2)
                   .arg(f.needed, 0, 'f', 1);
        break;
    case FailureKind::English:
        what = QStringLiteral("English where Chinese is");
        break;
    case FailureKind::Missing:
        what = QStringLiteral("never came on screen");
        break;
    }
    return QStringLiteral("%1 | %2 | \"%3\" | %4").arg(f.window, f.widget, f.text, what);
}

void Twins::Add(const QString& english, const QString& chinese)
{
    const QString key = WithoutMnemonic(english);
    // Blank sources, empty translations and translations that read the same as the source are
    // skipped: such a text is correct as English on the Chinese screen too.
    if (key.trimmed().isEmpty() || chinese.isEmpty() || WithoutMnemonic(chinese) == key)
        return;
    map_.insert(key, chinese);
}

QString Twins::ChineseOf(const QString& shown) const
{
    // Looked up without mnemonics; a null text means no twin.
    const auto it = map_.constFind(WithoutMnemonic(shown));
    return it == map_.constEnd() ? QString() : *it;
}

Twins Twins::Load(const QStringList& tsFiles)
{
    Twins twins;
    for (const QString& path : tsFiles) {
        QFile file(path);
        // A file that cannot be opened is skipped.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("source")) {
                // Each translation pairs with the last source read before it.
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                // Only translations without a type attribute count; typed ones, such as
                // unfinished, are left out.
                if (type.isEmpty())
                    twins.Add(source, text);
            }
        }
    }
    return twins;
}

QStringList TranslationFiles(const QStringList& folders)
{
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Sorted, so the files are read in the same order on every run.
    files.sort();
    return files;
}

std::vector<Failure> CheckWindow(QWidget* window, const QString& name, const CheckOptions& options, QImage* rendered)
{
    // The grab paints the window without the platform's frame, so the title is checked for English
    // only.
    const QImage image = window->grab().toImage();
    Walk walk(window, name, options, image);
    if (window->isWindow() && !window->windowTitle().isEmpty())
        walk.English(window, window->windowTitle());
    WalkTree(walk, window);
    if (rendered)
        *rendered = image;
    return std::move(walk.failures);
}

std::vector<Failure> CheckMenu(QMenu* menu, const QString& name, const CheckOptions& options, QImage* rendered)
{
    // A menu that is filled in aboutToShow gets its actions, polish and size before it is
    // measured.
    if (!menu->isVisible()) {
        // Laid out and filled as when it pops up.
        emit menu->aboutToShow();
        menu->ensurePolished();
        menu->adjustSize();
    }
    const QImage image = menu->grab().toImage();
    Walk walk(menu, name, options, image);
    const QFontMetrics fm(menu->font());
    const QColor ink = menu->palette().color(QPalette::WindowText);
    std::vector<QMenu*> subMenus;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QRect rect = menu->actionGeometry(a);
        QString text = a->text();
        const int tab = text.indexOf(QLatin1Char('\t'));
        // Text after a tab is the shortcut column and is not measured.
        if (tab >= 0)
            text.truncate(tab);
        text = WithoutMnemonic(text);
        if (text.isEmpty())
            continue;
        // A sub-menu item keeps a square, as wide as the item is tall, for its arrow.
        const int arrow = a->menu() ? rect.height() : 0;
        QRect room = rect.adjusted(0, 0, -arrow, 0);
        // The check and icon column on the left, as the style lays an item out.
        const int check = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu) + 6;
        room.setLeft(room.left() + check);
        walk.Fit(menu, text, fm.horizontalAdvance(text), room.width());
        // Disabled items may be drawn faint, so only enabled ones are contrast-checked.
        if (a->isEnabled()) {
            const QRect drawn = QStyle::alignedRect(menu->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                                    QSize(std::min(fm.horizontalAdvance(text), room.width()), fm.height()), room);
            walk.Contrast(menu, text, drawn, ink);
            if (a->menu())
                walk.Contrast(menu, text + QStringLiteral(" (sub-menu arrow)"),
                              QRect(rect.right() - arrow + 1, rect.top(), arrow, rect.height()), QColor(), 3.0);
        }
        walk.English(menu, text);
        if (a->menu())
            subMenus.push_back(a->menu());
    }
    if (rendered)
        *rendered = image;
    // The walk's failures are moved out before the sub-menus add theirs.
    std::vector<Failure> failures = std::move(walk.failures);
    for (QMenu* sub : subMenus) {
        // Each sub-menu is checked after its parent, named like "File > Recent", without a picture
        // of its own.
        auto more = CheckMenu(sub, name + QStringLiteral(" > ") + WithoutMnemonic(sub->title()), options);
        failures.insert(failures.end(), more.begin(), more.end());
    }
    return failures;
}

} // namespace gallery
