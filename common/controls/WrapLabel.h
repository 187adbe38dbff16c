#pragma once
// A label that wraps its text and asks its window for the height the text needs at the width
// the label has, also where the layouts around it do not pass heights for widths on (the
// pages of a tab widget): its least height follows its width and its text.
#include <QLabel>

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
