#pragma once
// CListLinkDlg: the link editor (dialog 408). Makes links for the project node selected in the
// project tree when it opens: one input resource of the node with an input event, and one output
// resource of any node with two actions, each with a delay, a value and, for the colour actions,
// a colour from a colour dialog. Each Add writes one LinkTab row under the lowest free link
// number and leaves the dialog open; it sends nothing to the devices.
#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class CMyComboBox;
class CXListctrl;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The colour one editor keeps for both colour buttons and for the next link.
struct LinkColourState {
    std::uint8_t level = 254;
    std::uint32_t mirek = 500;
    std::uint8_t red = 254, green = 254, blue = 254, white = 254;
    std::uint8_t control = 0x40;
};

// What the editor hands a colour dialog, and what comes back (the dialogs' parameter blocks).
struct LinkColourBlock {
    int callerId = 408;
    std::uint8_t bus = 0, master = 0, gear = 0;
    QString resourceName;
    QString resourceType;
    std::uint8_t level = 0;
    std::uint32_t mirek = 0;
    std::uint8_t red = 0, green = 0, blue = 0, white = 0;
    std::uint8_t control = 0x40;
};

class CListLinkDlg : public platform::Dialog {
    Q_OBJECT
public:
    explicit CListLinkDlg(QWidget* parent = nullptr);
    ~CListLinkDlg() override;

    // The opening; false when a refusal closed the dialog (its result is then Accepted).
    bool OnInitDialog() override;
    // Opens the dialog modally, as the links view's Add does.
    static void RunModal();

    // The handlers.
    void OnAdd();
    void OnExit();
    void OnTimer();
    void OnInputClick();
    void OnOutputClick();
    void OnNodeSelChanged();
    void OnTreeClick(QTreeWidgetItem* item);
    void OnEventChange();
    void OnConditionChange();
    void OnAction1Change();
    void OnAction2Change();
    void OnDelay2Change();
    void OnOutputResourceRadio();
    void OnColour1();
    void OnColour2();

    void FillInputList();
    void FillNodeTree();
    void ShowNodeOutputs();
    void FillOutputList();
    void StartNameWorker();
    void AddOutputRow(std::uint8_t bus, std::uint8_t master, std::uint8_t address, std::uint8_t resource,
                      std::uint8_t level);
    void StopWorkers();
    bool LoaderRunning() const { return loader_.IsActive(); }
    bool NamesRunning() const { return names_.IsActive(); }
    // True when the last link-number load read the whole table.
    bool numbersLoaded = false;

    // The editor state.
    int nodeId = 0;
    QString nodeName;
    QString inputId, inputName, inputIo, inputType;
    QString outputId, outputName, outputType;
    long long eventId = 0, conditionId = 0, action1Id = 0, action2Id = 0;
    unsigned delay1 = 0, delay2 = 0, value1 = 0, value2 = 0;
    QString actionValue1 = QStringLiteral("0"), actionValue2 = QStringLiteral("0");
    LinkColourState colour;
    int shownNode = 0;

    // The controls.
    CXListctrl* inputList = nullptr;   // 1005
    QLineEdit* inputIdEdit = nullptr;  // 1082
    QLineEdit* inputNameEdit = nullptr;
    CMyComboBox* eventList = nullptr;  // 1084
    QLineEdit* value1Edit = nullptr;   // 1094
    QLineEdit* value2Edit = nullptr;   // 1095
    CMyComboBox* conditionList = nullptr;  // 1004, hidden
    QRadioButton* outputRadio = nullptr;   // 1006
    QRadioButton* inputRadio = nullptr;    // 1007, hidden
    QTreeWidget* tree = nullptr;           // 1076
    CXListctrl* outputList = nullptr;      // 1023
    QLineEdit* outputIdEdit = nullptr;     // 1085
    QLineEdit* outputNameEdit = nullptr;   // 1086
    QLineEdit* delay1Edit = nullptr;       // 1089
    QLineEdit* delay2Edit = nullptr;       // 1093
    CMyComboBox* action1List = nullptr;    // 1008
    CMyComboBox* action2List = nullptr;    // 1012
    QLineEdit* actionValue1Edit = nullptr; // 1092
    QLineEdit* actionValue2Edit = nullptr; // 1091
    QPushButton* colour1Button = nullptr;  // 1390
    QPushButton* colour2Button = nullptr;  // 1472
    QLabel* reminder = nullptr;            // 1291
    QPushButton* addButton = nullptr;      // 1
    QPushButton* cancelButton = nullptr;   // 2
    QTimer fillTimer;                      // timer 1

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ReadFields();
    void ShowFields();
    void ApplyEventRules();
    void ActionChosen(CMyComboBox* list, long long& id, QLineEdit* edit, QPushButton* button, QString& text);
    void OnColour(long long actionId, QString& text);
    void ExpandSelected();
    void LoadChildren(QTreeWidgetItem* item);
    void StartLoader();

    platform::WindowWorker loader_;
    platform::WindowWorker names_;
    bool reminded_ = false;
};
