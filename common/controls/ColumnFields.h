#pragma once
// CColumnFields: the entry fields of a list, each under its label and right above the list
// column it fills, as wide as that column; they follow the columns when a column is resized
// and when the list scrolls sideways. Place it right above the list, in the same parent.
#include <QWidget>

#include <vector>

class CXListctrl;
class QLabel;

class CColumnFields : public QWidget {
    Q_OBJECT
public:
    explicit CColumnFields(CXListctrl* list, QWidget* parent = nullptr);

    // field becomes a child of the strip, under a label of the given text.
    void Add(int column, QWidget* field, const QString& label);
    QLabel* LabelOf(int column) const;
    QWidget* FieldOf(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Place();

    struct Column {
        int column;
        QLabel* label;
        QWidget* field;
    };
    CXListctrl* list_;
    std::vector<Column> columns_;
};
