#pragma once
// CMyEdit: an edit field for an unsigned decimal number with at most one decimal point.
// Only typed characters are filtered; text pasted through the context menu is taken as it is.
#include <QLineEdit>

// Whether a typed character goes on to the field: digits and backspace always; '.' only when
// the current text (the whole text, whatever is selected) is not empty and holds no '.' yet.
bool MyEditAcceptsChar(const QString& currentText, QChar ch);

class CMyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CMyEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
