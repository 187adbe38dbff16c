// The application object's members that forward to the shared layer (common/): the project
// database, its queries and compaction, and the printing of lists.
#include "app/LightingApp.h"

#include "app/mainframe/MainFrame.h"
#include "common/db/ProjectDatabase.h"
#include "common/db/QueryHelpers.h"
#include "common/print/PrintRegistry.h"
#include "platform/MessageBox.h"

// Each forwarder passes its arguments to the projectdb function of the same name and returns its
// result unchanged.
bool CLightingApp::OpenProjectDatabase() { return projectdb::OpenProjectDatabase(); }

int CLightingApp::ExecuteSql(const QString& sql, const db::Params& params) { return projectdb::ExecuteSql(sql, params); }

int CLightingApp::RecordExists(const QString& sql, const db::Params& params)
{
    return projectdb::RecordExists(sql, params);
}

// The two overloads differ only in the element type of the seven-value array that projectdb fills.
int CLightingApp::ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, std::uint8_t values[7])
{
    return projectdb::ReadDeviceFeatures(ctrId, deviceType, values);
}

int CLightingApp::ReadDeviceFeatures(const QString& ctrId, std::uint8_t deviceType, int values[7])
{
    return projectdb::ReadDeviceFeatures(ctrId, deviceType, values);
}

QString CLightingApp::ReadResourceField(const QString& table, const QString& ctrId, std::uint8_t resource,
                                        const QString& column)
{
    return projectdb::ReadResourceField(table, ctrId, resource, column);
}

QString CLightingApp::GetResourceName(std::uint8_t bus, std::uint8_t master, std::uint8_t slave,
                                      std::uint8_t resource)
{
    return projectdb::GetResourceName(bus, master, slave, resource);
}

QString CLightingApp::MakeCtrId(std::uint8_t bus, std::uint8_t master, std::uint8_t slave) const
{
    return projectdb::MakeCtrId(bus, master, slave);
}

QString CLightingApp::GetTypeTableName(std::uint8_t deviceType) const { return projectdb::GetTypeTableName(deviceType); }

QString CLightingApp::GetTypeTableNameFromModel(const QString& model) const
{
    return projectdb::GetTypeTableNameFromModel(model);
}

QString CLightingApp::GetResourceVarTableName(const QString& keyword) const
{
    return projectdb::GetResourceVarTableName(keyword);
}

int CLightingApp::GetSlaveImageIndex(std::uint8_t deviceType) const { return projectdb::GetSlaveImageIndex(deviceType); }

QString CLightingApp::DescribeColourFeatures(std::uint8_t flags, std::uint8_t out[4]) const
{
    return projectdb::DescribeColourFeatures(flags, out);
}

bool CLightingApp::UpgradeDatabase() { return projectdb::UpgradeDatabase(); }

bool CLightingApp::CompactProjectDatabase() { return projectdb::CompactProjectDatabase(); }

// The success message appears only when the compaction succeeded. restartPending is set and the
// program is restarted in both outcomes.
void CLightingApp::OnCompactDatabase()
{
    if (CompactProjectDatabase())
        platform::ShowMessageBox(tr("Compactdatabase OK ,restart softwaze."));
    // The connection is closed either way: the program starts again.
    restartPending = 1;
    db::RestartProgram();
}

// The print source is chosen by activeViewKind; a view kind without a list to print makes the
// command do nothing.
void CLightingApp::OnPrint()
{
    std::optional<PrintSource> source = FindPrintSource(activeViewKind);
    if (!source)
        return;
    PrintList(source->listWindow, source->routine);
}

// The leading :: selects the free function, which this member's own name would otherwise hide. The
// free function also gets the active view kind and the main frame as parent.
void CLightingApp::PrintList(QWidget* listWindow, const PrintPageProc& routine)
{
    ::PrintList(listWindow, routine, activeViewKind, g_mainFrame);
}
