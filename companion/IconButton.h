#pragma once
// The flat push button of Brivane's main window: an icon above its caption, no
// background of its own (the dialog shows through), a raised edge while the mouse is
// over it and a sunken one while it is pressed. The click stays the push button's.
//
// The drawing decisions (edge, icon, positions, caption colour) are plain functions so
// that they can be checked without painting.
#include <QColor>
#include <QIcon>
#include <QPoint>
#include <QPushButton>
#include <QSize>

#include <functional>

namespace brivane {

// IconButtonState
enum IconButtonState { ICON_RELEASED = 0, ICON_PRESSED = 1, ICON_HOVER = 2, ICON_NORMAL = 3 };
enum class IconEdge { None, Sunken, Raised };
enum class IconChoice { None, Normal, NormalGreyed, Hot };

struct IconButtonInputs {
    int width = 0;
    int height = 0;
    QSize iconSize{32, 32};
    bool iconPresent = false;
    bool showText = true;
    QSize textSize;        // measured caption
    bool textEmpty = true;
    bool enabled = true;
    bool focused = false;
    bool selected = false; // held down
    int state = ICON_NORMAL;
    QColor textColour;
    QColor focusTextColour = QColor(100, 100, 255);
    QRgb hoverXor = 0x808080;
    int topMargin = 3;
};

struct IconButtonDrawing {
    IconEdge edge = IconEdge::None;
    IconChoice icon = IconChoice::None;
    QPoint iconPos;
    bool drawText = false;
    bool textGreyed = false;
    QPoint textPos;
    QColor textColour;
};

IconButtonDrawing PlanIconButton(const IconButtonInputs& in);

} // namespace brivane

class CIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent = nullptr);
    ~CIconButton() override;

    // Loads the two icons of the program's resources; the same id may be given twice.
    void SetIcon(int normalIconId, int hotIconId);

    int State() const { return state_; }
    bool Hovering() const { return hovering_; }
    bool IconPresent() const { return iconPresent_; }
    // What the leave timer asks: is the cursor inside the button? (tests replace it)
    void SetCursorProbe(std::function<bool()> probe) { cursorInside_ = std::move(probe); }
    brivane::IconButtonInputs CurrentInputs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor textColour_;
    QColor focusTextColour_{100, 100, 255};
    QRgb hoverXor_ = 0x808080;
    int state_ = brivane::ICON_NORMAL;
    bool hovering_ = false;
    int leaveTimer_ = 0;
    QIcon normalIcon_;
    QIcon hotIcon_;
    bool iconPresent_ = false;
    bool showText_ = true;
    int topMargin_ = 3;
    std::function<bool()> cursorInside_;
};
