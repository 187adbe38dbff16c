#pragma once
// CMyComboBox: a drop-down combo box whose opened list is made wide enough for its longest
// entry, computed again at every opening; in a layout the box itself is as wide as that entry.
#include <QComboBox>

class CMyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CMyComboBox(QWidget* parent = nullptr);

    // The width the opened list gets: the widest entry plus a vertical scroll bar, plus the
    // width of "0"; never narrower than the box itself.
    int DroppedWidth() const;

    void showPopup() override;
};
