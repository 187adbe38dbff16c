#pragma once
// CAddTime: the time entry editor (dialog 431, modal). It adds an entry to the timing or
// sequence table the entry list shows, inserts one into a sequence table at the list's
// anchor row, or edits the anchor row's entry in place, as g_timeEntryRequest asks
// ("Add", "Insert", "Edit"). The user picks a project node, one of its output resources,
// a time or an interval, an action, its value and, for colour actions, a colour. Each OK
// stores the entry and mirrors it into the list; the dialog stays open until Cancel.
// Nothing is sent to devices from here.
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QString>

#include <cstdint>
#include <functional>

class CTimeListTab;
class CXListctrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr int TIME_ENTRY_CALLER_ID = 431;

// What the editor hands the colour-temperature dialog and reads back from it.
struct TimeEntryTcCall {
    std::uint8_t bus = 0, master = 0, gear = 0;
    QString resourceName;
    QString resourceType;  // empty from the editor
    int callerId = TIME_ENTRY_CALLER_ID;
    std::uint8_t level = 254;
    std::uint32_t mirek = 500;
};
// What the editor hands the RGBW dialog (channels linear) and reads back (arc levels).
struct TimeEntryRgbwCall {
    std::uint8_t bus = 0, master = 0, gear = 0;
    QString resourceName;
    QString resourceType;  // empty from the editor
    int callerId = TIME_ENTRY_CALLER_ID;
    std::uint8_t level = 254;
    std::uint8_t red = 0, green = 0, blue = 0, white = 0;
    std::uint8_t control = 64;
    std::uint32_t initialColour = 0;  // red | green << 8 | blue << 16 of the handed channels
};

class CAddTime : public platform::Dialog {
    Q_OBJECT
public:
    explicit CAddTime(QWidget* parent = nullptr);
    ~CAddTime() override;

    // False (after the no-device box) when the device tree holds only its root: the dialog
    // then ends at once.
    bool OnInitDialog() override;
    // Cancel and the close box: the reminder, then the dialog ends.
    void reject() override;

    // Timer 11: the project tree, then timer 12. Timer 12: the Edit load, then the fields.
    void OnTimer11();
    void OnTimer12();

    void FillProjectTree();
    void OnTreeClick(QTreeWidgetItem* item);
    void OnTreeSelChanged();
    void FillResourceList(int nodeId);
    void OnResourceClick();
    void OnActionChange();
    void OnIntervalChanged();
    void OnTurnOffClicked();
    void OnColourButton();
    void LoadEntry();
    void OnOK();

    // Editor state.
    QString mode;      // "Add", "Edit" or "Insert"
    QString tableId;
    bool entriesWritten = false;
    bool turnOff = false;
    QString lastResourceType;
    int projectNode = 0;
    std::uint8_t level = 254;
    std::uint8_t colourType = 32;
    std::uint32_t mirek = 500;
    std::uint8_t red = 254, green = 254, blue = 254, white = 254;
    std::uint8_t control = 64;
    double interval = 1.0;

    // Controls (the template's ids in the object names).
    QTreeWidget* tree = nullptr;          // 1111
    QRadioButton* outputRadio = nullptr;  // 1006
    CXListctrl* list = nullptr;           // 1112
    QLineEdit* idEdit = nullptr;          // 1114
    QLineEdit* nameEdit = nullptr;        // 1115
    QLabel* timeLabel = nullptr;          // 1182
    QTimeEdit* picker = nullptr;          // 1109
    QLineEdit* intervalEdit = nullptr;    // 1206
    QLabel* timeNote = nullptr;           // 1183
    QCheckBox* turnOffCheck = nullptr;    // 1038
    QComboBox* actionCombo = nullptr;     // 1113
    QComboBox* valueCombo = nullptr;      // 1116
    QComboBox* colourCombo = nullptr;     // 1117
    QLabel* colourLabel = nullptr;        // 1256
    QPushButton* colourButton = nullptr;  // 1471
    QPushButton* okButton = nullptr;      // 1
    QPushButton* cancelButton = nullptr;  // 2

    // The delays of timers 11 and 12 (time seams for tests; the product keeps 10 and 100 ms).
    static int timer11Ms;
    static int timer12Ms;
    // Called on the worker as each name refresh ends (tests); empty by default.
    static std::function<void()>& NameRefreshEnded();
    bool NameRefreshRunning() const { return nameRefresh_.IsActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of OnOK that may stop it with a message.
    bool ReadColour(int action, bool chinese, QString& colourText, long long& colourValue, int& colourMode);
    bool AcceptInterval(bool chinese);
    CTimeListTab* EntryList() const;
    int EntryAnchorRow() const;
    bool Sequence() const;
    void ShowColourControls(bool show);
    void SetActionItems(const QStringList& items);
    void StartNameRefresh();
    void OnDestroy();
    bool ReadInterval(double* seconds);

    QTimer* timer11_ = nullptr;
    QTimer* timer12_ = nullptr;
    platform::WindowWorker nameRefresh_;
    bool destroyed_ = false;
    bool loadingEntry_ = false;
};
