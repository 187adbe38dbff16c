#pragma once
// What the two DALI variable pages of the resource settings sheet share: the page's resource
// (bus, controller, gear, group, resource, level and CtrId, and the ResId its log lines begin
// with), the variable list (control 1386: five centred columns, two of them hidden), the
// "Variable" context menu with Read, Setting and RemoveColourScene, the double-click read, and
// the page's one running sequence of requests.
//
// A page runs one sequence at a time, from its first request to its last reply: while it runs,
// Read, Setting, RemoveColourScene and the double-click do nothing. A sequence ends with its
// last reply, a refusal, a reply that is not the page's own (another controller's; ignored),
// its time-out, or, for a request the link never answered at all, after ten reply time-outs.
#include "common/controls/ColorRef.h"
#include "common/controls/PropertySheet.h"
#include "dali/DaliConventions.h"
#include "link/DeviceLink.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class CXListctrl;
class QLabel;
class QMenu;

namespace dali {

// What a variable page takes from the properties pane when the sheet is built.
struct GearPageSource {
    GearPageContext context;
    QString idText;                            // ResId of the pane's selected resource row
    std::function<CPropertyPage*()> groupPage; // the sheet's group page, or null
};

// The variable list's columns.
enum GearListColumn { COL_DTR = 0, COL_VARIABLE = 1, COL_VALUE = 2, COL_RELATED = 3, COL_COLOUR = 4 };

// The menu commands of the "Variable" popup.
inline constexpr int ID_VARIABLE_READ = 33179;
inline constexpr int ID_VARIABLE_SETTING = 33180;
inline constexpr int ID_VARIABLE_REMOVE_COLOUR_SCENE = 33181;

// Background of a value cell the user may set, as the list shows it.
COLORREF ScrollBarColour();
// The colours of a colour-temperature cell: the preset colour of its Kelvin value and its complement.
COLORREF TcBackColour(std::uint32_t mirek);
// The colours of an RGBWAF cell: the linear red, green and blue, and the complement.
COLORREF RgbwafBackColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The decimal value of a text: leading digits with an optional minus sign, 0 for none.
int NumberInText(const QString& text);

class CGearListPage : public CPropertyPage {
    Q_OBJECT
public:
    CGearListPage(const QString& caption, int purposeId, GearPageSource source, QWidget* parent = nullptr);
    ~CGearListPage() override;

    CXListctrl* List() const { return list_; }
    QLabel* Hint() const { return hint_; }
    const GearPageContext& Context() const { return context_; }
    bool SequenceRunning() const { return running_; }

    // The context menu as the popup shows it (its items enabled by the page's rules); null when
    // the list has no row. The caller owns it.
    QMenu* MakeContextMenu();
    // The mouse re-selects the anchor row (row 0 without one); the keyboard leaves the selection.
    void OpenContextMenu(bool fromMouse, const QPoint& globalPos);

    virtual void OnRead() = 0;
    virtual void OnSetting() = 0;
    virtual void OnRemoveColourScene() {}
    // A double-click in the list: Read, or the message for a resource above gear 63.
    void OnListDblClk();

    void OnDeviceReply(ReplyRecord* reply);
    // The request's time-out: the running sequence ends.
    void OnDeviceTimeout();
    // The sheet has closed: nothing more is sent.
    void OnClosing();

    // Ten reply time-outs: a request that got neither reply nor time-out ends its sequence.
    static int LostRequestMs();

protected:
    virtual bool ReadEnabled() const;
    virtual bool SettingEnabled() const { return true; }
    virtual bool RemoveEnabled() const { return false; }
    // A reply of the page's own controller while its sequence runs.
    virtual void ApplyReply(const ReplyRecord& reply) = 0;

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The list's five columns (headers by language) and its styles.
    void CreateListColumns();
    // Sends one request of the running sequence (marking it running) to the page's controller.
    void Send(std::uint8_t command, const Bytes& data, int requestKind, const QString& logText);
    void BeginSequence();
    void EndSequence();
    // Appends to the request's Output line: black on white, or black on yellow for a failure.
    static void AppendOk(const QString& text);
    static void AppendFailure();
    // The device type of the page's controller in the device model.
    std::uint8_t MasterDeviceType() const;
    // The DT8 features of the page's gear (0 for a controller-level resource).
    std::uint8_t GearFeatures() const;
    // The target of writes (TargetByMasterType).
    Target WriteTarget() const;
    // The six key columns of the resource's variables row.
    bool EnsureRow() const;
    void SetCellColours(int row, int column, const QString& text, COLORREF textColour, COLORREF backColour);
    // Each column as wide as its texts, and the page wide enough for the list to show them all.
    void KeepTextsWhole();

    GearPageSource source_;
    GearPageContext context_;
    CXListctrl* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer lostRequest_;
    bool closed_ = false;

private:
    int purposeId_;
    bool running_ = false;
};

} // namespace dali
