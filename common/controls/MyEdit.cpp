#include "common/controls/MyEdit.h"

#include <QKeyEvent>

bool MyEditAcceptsChar(const QString& currentText, QChar ch)
{
    if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QChar(0x08))
        return true;
    if (ch == QLatin1Char('.'))
        return !currentText.isEmpty() && !currentText.contains(QLatin1Char('.'));
    return false;
}

CMyEdit::CMyEdit(QWidget* parent) : QLineEdit(parent) {}

void CMyEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        // A typed character (control characters of shortcuts such as Ctrl+C included).
        if (text.size() == 1 && MyEditAcceptsChar(this->text(), text[0]))
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    // Keys that type nothing: a Ctrl+letter shortcut is dropped, like the character it
    // would make; moving and deleting keys go on.
    const bool ctrl = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
