#pragma once
// Dialog 454: the firmware upgrade of the controllers of one bus (menu command 32954).
#include "link/upgrade/UpgradeWorker.h"

#include "platform/WindowWorker.h"

#include "platform/ModalDialogs.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class CXListctrl;

// A configured bus as the dialog's bus tree shows it.
struct UpgradeBusItem {
    int bus = 0;
    QString text;  // the device tree's text of the bus controller
};

// Where the dialog takes the device tree's bus items and the device model from (its root
// text comes from LinkShell()).
struct UpgradeDialogSources {
    // The device tree's bus items (none: only the root).
    std::function<std::vector<UpgradeBusItem>()> buses;
    // From the device model: gear count and status byte of a controller.
    std::function<int(int bus, int master)> slaveCount;
    std::function<int(int bus, int master)> status;
};
UpgradeDialogSources& CurrentUpgradeDialogSources();

class CDeviceUpdataDlg : public platform::Dialog {
    Q_OBJECT
public:
    explicit CDeviceUpdataDlg(QWidget* parent = nullptr);
    ~CDeviceUpdataDlg() override;

    // False when there are no devices (message shown; the dialog is not run).
    bool OnInitDialog() override;
    // Purpose 454.
    void OnDeviceReply(ReplyRecord* reply);
    // Every 0x34 report while the dialog is open.
    void OnVersionReport(ReplyRecord* reply);
    void StopUpgradeThread();

    // For the tests: controls and state.
    CXListctrl* List() const { return list_; }
    QLineEdit* PathEdit() const { return pathEdit_; }
    QComboBox* ModelCombo() const { return modelCombo_; }
    QTreeWidget* BusTree() const { return busTree_; }
    QLabel* StatusLabel() const { return statusLabel_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* BrowseButton() const { return browseButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    void OnOK();
    bool UpgradeRunning() const;
    // Test seam: every delay and wait of the worker goes through it.
    void SetTimeScale(std::function<int(int)> scale) { scale_ = std::move(scale); }

    static std::uint8_t ModelDeviceType(int index);

private:
    class WorkerView;
    void FillDeviceList();
    void CountTicked();
    void OnUpgradeState(int state, const QString& status, const QString& percentText, int percent);
    void SetControlsEnabled(bool enabled);
    void OnChooseFile();
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    QTreeWidget* busTree_ = nullptr;
    QComboBox* modelCombo_ = nullptr;
    CXListctrl* list_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* timer25_ = nullptr;
    QTimer* timer20_ = nullptr;

    std::uint8_t deviceType_ = 0xB1;
    std::uint8_t bus_ = 0;
    int percent_ = 0;
    std::shared_ptr<UpgradeReplies> replies_;  // shared with a worker that outlives a close
    std::shared_ptr<void> registration_;
    std::function<int(int)> scale_;
    platform::WindowWorker worker_;
};

// Command 32954: runs the dialog modally while CLightingApp::updateDialog points to it.
void RunControllerUpdateDialog(QWidget* parent);
