// Command 33137 "Properties...": the "Properties" sheet with its one page.
#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/options/PropertySheet.h"
#include "app/options/SoftProperGeneral.h"

#include <QApplication>

// Opens the sheet modally. propertiesSheet and generalPage point at the stack sheet and its page
// only while exec runs. They are nulled before and after, so neither is left pointing at the
// destroyed sheet.
void CLightingApp::OnProperties()
{
    propertiesSheet = nullptr;
    generalPage = nullptr;
    QWidget* owner = g_mainFrame ? static_cast<QWidget*>(g_mainFrame) : QApplication::activeWindow();
    CPropertySheet sheet(tr("Properties"), owner);
    auto* page = new CSoftProperGeneral;
    sheet.AddPage(page);
    propertiesSheet = &sheet;
    generalPage = page;
    sheet.exec();
    propertiesSheet = nullptr;
    generalPage = nullptr;
}
