/*
 * Makes views through per-kind factories and places each one in a new child frame of the main
 * window. All views share one CLightingDoc, held together with the templates in a file-local
 * state. OpenDocumentFile creates and titles the document on its first call. CreateNewFrame then
 * builds the view with the kind's factory and wraps it in a frame, and InitialUpdateFrame runs the
 * factory's initial-update hook and activates the frame. Factories can be replaced per kind and
 * reset to the defaults.
 */
#include "app/commands/DocTemplate.h"

#include "app/LightingApp.h"
#include "app/mainframe/ChildFrame.h"
#include "app/mainframe/MainFrame.h"
#include "devices/DriverListView.h"
#include "project/PorjectView.h"
#include "timecontrol/SquCtrlView.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeListTab.h"

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

namespace {

struct Factory {
    ViewFactory make;
    ViewInitialUpdate initialUpdate;
};

// make constructs View with no parent. The update hook uses qobject_cast, so a widget of another
// type is skipped rather than called.
template <typename View>
Factory FactoryOf()
{
    return {[]() -> QWidget* { return new View(); },
            [](QWidget* w) {
                if (auto* v = qobject_cast<View*>(w))
                    v->OnInitialUpdate();
            }};
}

std::map<ViewKind, Factory> DefaultFactories()
{
    std::map<ViewKind, Factory> f;
    f[ViewKind::DeviceList] = FactoryOf<CDriverListView>();
    f[ViewKind::Project] = FactoryOf<CPorjectView>();
    f[ViewKind::TimeControl] = FactoryOf<CTimeControl>();
    f[ViewKind::TimeList] = FactoryOf<CTimeListTab>();
    f[ViewKind::Sequence] = FactoryOf<CSquCtrlView>();
    return f;
}

std::map<ViewKind, Factory>& Factories()
{
    // Built from DefaultFactories on first use; SetViewFactory and ResetViewFactories change this
    // one map in place.
    static std::map<ViewKind, Factory> factories = DefaultFactories();
    return factories;
}

// Owns the single document and every template. The templates are held by unique_ptr, so pointers
// returned by AddDocTemplate stay valid as the vector grows, until ReleaseDocTemplates clears it.
struct Documents {
    std::unique_ptr<CLightingDoc> document;
    std::vector<std::unique_ptr<CMultiDocTemplate>> templates;
};

Documents& State()
{
    static Documents state;
    return state;
}

} // namespace

bool CLightingDoc::OnNewDocument()
{
    // For example, a newDocumentCount of 1 gives the title "Ovelta1" and leaves the count at 2.
    SetTitle(QStringLiteral("Ovelta") + QString::number(theApp.newDocumentCount));
    ++theApp.newDocumentCount;
    return true;
}

void SetViewFactory(ViewKind kind, ViewFactory make, ViewInitialUpdate initialUpdate)
{
    // A null make restores the default for this kind only. A null initialUpdate next to a real
    // make becomes a no-op, so InitialUpdateFrame never calls an empty function.
    if (!make) {
        Factories()[kind] = DefaultFactories()[kind];
        return;
    }
    Factories()[kind] = {std::move(make), initialUpdate ? std::move(initialUpdate) : [](QWidget*) {}};
}

void ResetViewFactories()
{
    Factories() = DefaultFactories();
}

CChildFrame* CMultiDocTemplate::CreateNewFrame(CLightingDoc* document)
{
    if (!g_mainFrame || !document)
        return nullptr;
    // Copied by value. For a kind with no entry, operator[] inserts an empty Factory, make is
    // empty, and the call returns null.
    const Factory factory = Factories()[kind_];
    QWidget* view = factory.make ? factory.make() : nullptr;
    if (!view)
        return nullptr;
    CChildFrame* frame = g_mainFrame->CreateChildFrame(view, QString());
    // The kind and menu resource are stored as dynamic properties, so they can be read back from
    // the frame alone.
    frame->setProperty("viewKind", static_cast<int>(kind_));
    frame->setProperty("menuResource", menuResource_);
    return frame;
}

void CMultiDocTemplate::InitialUpdateFrame(CChildFrame* frame, CLightingDoc* document, bool activate)
{
    if (!frame)
        return;
    (void)document;
    const Factory factory = Factories()[kind_];
    if (factory.initialUpdate && frame->widget())
        factory.initialUpdate(frame->widget());
    if (activate)
        frame->ActivateFrame();
}

CChildFrame* CMultiDocTemplate::OpenDocumentFile()
{
    Documents& s = State();
    // Only the first call creates the document. If OnNewDocument fails, nothing is stored and the
    // next call tries again.
    if (!s.document) {
        auto doc = std::make_unique<CLightingDoc>();
        if (!doc->OnNewDocument())
            return nullptr;
        s.document = std::move(doc);
    }
    CChildFrame* frame = CreateNewFrame(s.document.get());
    if (!frame)
        return nullptr;
    InitialUpdateFrame(frame, s.document.get(), true);
    return frame;
}

CMultiDocTemplate* AddDocTemplate(int menuResource, ViewKind kind)
{
    State().templates.push_back(std::make_unique<CMultiDocTemplate>(menuResource, kind));
    return State().templates.back().get();
}

void ReleaseDocTemplates()
{
    // theApp's pointers are cleared first, so none of them points into the templates or the
    // document destroyed at the end.
    theApp.document = nullptr;
    theApp.deviceListTemplate = nullptr;
    theApp.projectTemplate = nullptr;
    theApp.timeControlTemplate = nullptr;
    theApp.timeListTemplate = nullptr;
    theApp.sequenceTemplate = nullptr;
    theApp.deviceListFrame = nullptr;
    theApp.projectFrame = nullptr;
    theApp.timeControlFrame = nullptr;
    theApp.timeListFrame = nullptr;
    theApp.sequenceFrame = nullptr;
    State().templates.clear();
    State().document.reset();
}

CLightingDoc* CurrentDocument()
{
    return State().document.get();
}
