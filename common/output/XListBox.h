#pragma once
// CXListBox: the list of coloured lines of each log. Every line has a text colour and a
// background colour from the log palette. Operations run on the user-interface thread.
#include "common/output/LogPalette.h"

#include <QListView>
#include <QString>
#include <QStringList>

class CXListBoxModel;

class CXListBox : public QListView {
    Q_OBJECT
public:
    explicit CXListBox(QWidget* parent = nullptr);
    ~CXListBox() override;

    // Adds a line at the end (CR LF in the text becomes blank LF) and scrolls to it.
    // Returns its index, or -1 when the list refuses it.
    int AddLine(LogColour text, LogColour back, const QString& line);
    int AddPlainLine(const QString& line) { return AddLine(LOG_BLACK, LOG_WHITE, line); }
    // The line's text without its colours; empty outside the list.
    void GetLineText(int index, QString& out) const { out = GetLineText(index); }
    QString GetLineText(int index) const;
    LogColour GetLineTextColour(int index) const;
    LogColour GetLineBackColour(int index) const;
    int GetCount() const;
    QStringList GetLines(int first, int count) const;
    // Deletes count lines from the top / the line at index.
    void DeleteOldest(int count);
    void DeleteLine(int index);

    virtual void ResetContent();
    virtual void SetFont(const QFont& font);

    // Lines the list holds at most; a line beyond them is refused for lack of space and
    // the oldest lines make room (at most 20 at a time).
    void SetCapacity(int lines) { capacity_ = lines < 2 ? 2 : lines; }
    int Capacity() const { return capacity_; }

    int HorizontalExtent() const { return extent_; }
    void SetHorizontalExtent(int pixels);
    int LineHeight() const { return lineHeight_; }
    // Widens the horizontal extent for a line drawn at width pixels when it is the widest.
    void NoteDrawnWidth(int pixels);

    // Context menu (500, Chinese 486; -1: none) and its commands.
    int contextMenuId = -1;
    void OnSelectAll();
    void OnCopy();
    void OnClear();
    QString SelectedCopyText() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CXListBoxModel* model_;
    int capacity_ = 30000;
    int extent_ = 0;
    int widest_ = 0;
    bool scrollPending_ = false;  // one scroll to the end per event-loop pass
    int lineHeight_ = 16;
};
