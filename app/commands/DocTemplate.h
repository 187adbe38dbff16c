#pragma once
// The one document of Ovelta and the five document templates through which its views are
// made: each template makes one kind of view in a new child frame of the main window.
#include <QCoreApplication>
#include <QString>

#include <functional>

class CChildFrame;
class QWidget;

// CLightingDoc: the document every view is made on. It holds no data and stores nothing.
class CLightingDoc {
public:
    QString GetTitle() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    // The title becomes "Ovelta" followed by theApp.newDocumentCount, which then goes up by 1.
    bool OnNewDocument();
    void Serialize() {}

private:
    QString title_;
};

enum class ViewKind { DeviceList, Project, TimeControl, TimeList, Sequence };

// Makes a view of one kind (without a parent) and gives it its initial update, in which the
// view registers itself in theApp.
using ViewFactory = std::function<QWidget*()>;
using ViewInitialUpdate = std::function<void(QWidget* view)>;
// Each kind defaults to its view (CDriverListView, CPorjectView, CTimeControl, CTimeListTab,
// CSquCtrlView); tests put others in their place.
void SetViewFactory(ViewKind kind, ViewFactory make, ViewInitialUpdate initialUpdate);
void ResetViewFactories();

class CMultiDocTemplate {
public:
    CMultiDocTemplate(int menuResource, ViewKind kind) : menuResource_(menuResource), kind_(kind) {}

    int MenuResource() const { return menuResource_; }
    ViewKind Kind() const { return kind_; }

    // A new view of the template's kind in a new child frame of the main window; null when
    // there is no main window or no view could be made.
    CChildFrame* CreateNewFrame(CLightingDoc* document);
    // The view's initial update, then the frame activated (maximised) when activate.
    void InitialUpdateFrame(CChildFrame* frame, CLightingDoc* document, bool activate);
    // The framework's new document on this template: the document (made and titled on the
    // first call, the same one afterwards) and its first frame. Null when it failed.
    CChildFrame* OpenDocumentFile();

private:
    int menuResource_;
    ViewKind kind_;
};

// The templates and the document of theApp: made by the start-up (the device list's before
// the login, the others with the main window), released by ExitInstance, which also clears
// theApp's template, document and frame pointers.
CMultiDocTemplate* AddDocTemplate(int menuResource, ViewKind kind);
void ReleaseDocTemplates();
// The document the views are made on; null before the first frame.
CLightingDoc* CurrentDocument();

// The project tree's selected item: the text after its first '#' (the whole text without one;
// empty without a selection or a main window). Titles the project view's frame.
QString SelectedProjectNodeText();
