#pragma once
// The pages of the resource settings sheet: which pages a resource type gets, and the
// registry through which each page kind (by its purpose id) supplies its page. A kind whose
// page is not registered gets an empty stand-in page, so that the sheet's order, the
// pointers of the open pages and the reply routing behave the same either way.
#include "common/controls/PropertySheet.h"
#include "link/core/Records.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class CPropertiesWnd;

// The page kinds of the sheet, in the order of CPropertiesWnd::openPages (without the sheet).
inline constexpr std::array<int, 12> RESOURCE_PAGE_PURPOSES = {415, 107, 342, 495, 497, 589,
                                                               590, 591, 592, 105, 106, 1487};
// The page kinds whose time-outs reach their page (while it is reachable at all).
bool ResourcePageTakesTimeouts(int purposeId);

// groupNumber of a resource row: for the DALI output types the number after "DALI_GROUP" in
// its Resource text (0..15), else 16 (no group).
std::uint8_t ResourceGroupNumber(const QString& type, const QString& resourceText);
// The page kinds of a resource type (compared exactly), in the order they are added;
// empty for a type without settings.
std::vector<int> ResourcePagesForType(const QString& type, std::uint8_t groupNumber);

// One page kind. Every function may be empty.
struct ResourcePageKind {
    // Makes the page for the pane's sheet (the sheet takes it over). Empty: a stand-in page.
    std::function<CPropertyPage*(CPropertiesWnd& pane)> make;
    // A reply for the kind's purpose, while the page is open and initialised.
    std::function<void(CPropertyPage* page, ReplyRecord* reply)> reply;
    // A time-out for the kind's purpose (only the kinds of ResourcePageTakesTimeouts).
    std::function<void(CPropertyPage* page)> timeout;
    // The sheet has closed and the page's pointer is cleared: stop the page's own work.
    std::function<void(CPropertyPage* page)> closing;
};

// Registers (or, with an empty kind, removes) the page kind of a purpose.
void RegisterResourcePage(int purposeId, ResourcePageKind kind);
// The registered kind of a purpose, or the stand-in's.
ResourcePageKind ResourcePageOf(int purposeId);
// Back to the built-in kinds (tests).
void ResetResourcePages();

// The page of a kind that is not registered yet: an empty page that counts what reaches it.
class CStandInPage : public CPropertyPage {
    Q_OBJECT
public:
    explicit CStandInPage(int purposeId);

    int PurposeId() const { return purposeId_; }
    void OnInitDialog() override { ++initCount; }

    int initCount = 0;
    int replyCount = 0;
    int timeoutCount = 0;
    int closingCount = 0;

private:
    int purposeId_;
};
